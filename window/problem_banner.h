#pragma once
// The problem banner across the top of the window, below the menu bar: dark red on pale
// red, a line for each problem with the log shown (dropped when another log loads) and
// with the pictures; after a change of the file on disk, a Reload button at its right.
// Each line also goes to standard error, but for a change of the file, which is no
// failure of the viewer. The banner is made when it first has a line to show and goes
// when it has none.

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QWidget;

class ProblemBanner {
  // Its texts are the form's, in the translations too.
  Q_DECLARE_TR_FUNCTIONS(MyForm)

 public:
  // The banner is a child of `window`. `heightChanged` hears by how many logical pixels
  // the banner grew (or shrank, below 0) each time its text is set: the window grows by
  // as much, so that the table keeps its size, and lays itself out again.
  ProblemBanner(QWidget& window, std::function<void(int change)> heightChanged);
  ProblemBanner(const ProblemBanner&) = delete;
  ProblemBanner& operator=(const ProblemBanner&) = delete;

  // Shows `line` under the lines shown already, and writes it to standard error.
  void showProblem(const std::string& line);
  // The line for pictures that could not be loaded; nothing when none is named.
  void showMissingPictures(const std::vector<std::string>& names);
  // The file is no longer what was read: `line`, not on standard error, with the Reload
  // button, which calls `reload`.
  void showFileChange(const QString& line, const std::function<void()>& reload);
  // Drops the lines about the log shown, and the Reload button: another log is shown.
  void clearLogLines();
  bool showsLogLine(const QString& line) const { return logLines_.contains(line); }

  // True once the banner has shown a problem.
  bool reported() const { return reported_; }
  QLabel* label() const { return label_; }
  QPushButton* reloadButton() const { return reloadButton_; }
  // Logical pixels the banner takes at the top of a window `width` wide; 0 without one.
  int height(int width) const;
  // Lays the banner out at `top` of the window, `width` wide, in front of what it covers.
  void place(int top, int width);
  void raise();

 private:
  void setText();

  QWidget& window_;
  std::function<void(int)> heightChanged_;
  QLabel* label_ = nullptr;
  QPointer<QPushButton> reloadButton_;
  QStringList logLines_;
  QStringList pictureLines_;
  bool reported_ = false;
};
