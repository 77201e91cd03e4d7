#pragma once
// The window's exports of the table: File > Export Position... (PNG), Edit > Copy
// Position (to the clipboard), File > Export Hand as GIF... and File > Export as Web
// Page... (the page of --html, at the position shown). The first three draw the table as
// the window does (with the View menu's cues and seat order), as --render and
// --animate draw, with the caption strip under the table, at the size the table has
// on screen, with the labels and the result banner drawn over the table as the window
// shows them (an option for the GIF), into a framebuffer of its own in the panel's context: the panel's own frame
// is left as it is, and the drawn tile and the action picture, which a paint of the
// panel has used up, come back by reaching the position again. The position shown is
// the same afterwards.

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

class GlPanel;
class MyForm;
class QAction;
class QKeySequence;
class QMenu;

class WindowExports : public QObject {
  Q_OBJECT

 public:
  WindowExports(MyForm& form, GlPanel& panel);

  // Adds the entries: Export Position... (Ctrl+E), Export Hand as GIF... and Export as
  // Web Page... to `file`,
  // Copy Position (Ctrl+C) to `edit`.
  void addFileEntries(QMenu* file);
  void addEditEntries(QMenu* edit);

  // The position shown, as a picture (null when there is nothing to draw, with the
  // reason shown); with `overlays`, the labels and the result banner over the table as
  // the window shows them.
  QImage positionPicture(bool overlays = true);
  // Writes it to `path` as PNG; false, with the reason shown, on failure.
  bool exportPosition(const QString& path);
  // Puts it on the clipboard; false when there is nothing to draw.
  bool copyPosition();
  // Writes the hand shown as an animated GIF to `path`, a frame per step, as --animate
  // does with --caption, each frame shown for the window's step interval. `cancelled` is asked after each frame drawn, with the work done
  // so far out of a total; when it says so, nothing is written. Playback pauses first;
  // the position shown is the same afterwards (the window's summary lines go to standard
  // output again). With `overlays`, each frame has the labels of its step and, at the
  // hand's end, the result banner, as playback shows them; without, the frames are those
  // of --animate. False, with the reason shown unless cancelled, when nothing was
  // written.
  bool exportHand(const QString& path, const std::function<bool(int done, int total)>& cancelled,
                  bool overlays = true);
  // Writes the game shown as one web page to `path`, as --html does, opening at the
  // position shown (the step that read the line last read, else the hand and turn), with
  // the tiles folder in use. False, with the reason shown, when nothing was written.
  bool exportPage(const QString& path);
  // The least width of the GIF's progress dialog, so that its title shows whole.
  static int progressWidthFor(const QString& title);

 private:
  // A save dialog for a name; `overlays`, when given, is the GIF's "Include labels and
  // banner" choice, shown in the dialog and set from it.
  QString askForName(const QString& title, const QString& suggestion, const QString& filter, bool* overlays = nullptr);
  QAction* addEntry(QMenu* menu, const char* name, const QString& text, const QKeySequence& key, const QString& tip);
  void showFailure(const QString& text);
  void pause();

  MyForm& form_;
  GlPanel& panel_;
  // The GIF dialog's last choice, on until the user turns it off.
  bool includeOverlays_ = true;
};
