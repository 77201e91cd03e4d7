#pragma once
// View > Tiles... and View > Default Tiles: the table's pictures from a folder of the
// user's choice (see TextureApp::useTileFolder), remembered in the settings, and back to
// the default pictures.

#include <QObject>
#include <QString>

class GlPanel;
class ProblemBanner;
class QAction;
class QMenu;
class QWidget;

class TilesMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the two entries to `view`. With `useSettings` the folder chosen is remembered
  // under "view/tiles" and taken again at the next start. The table is drawn on `panel`,
  // a folder that cannot be used is said in `banner`, and the folder dialog is one of
  // `window`, which owns the menu's part.
  TilesMenu(QWidget& window, GlPanel& panel, ProblemBanner& banner, QMenu* view, bool useSettings);

  // Before the first paint: the folder of --tiles when given (for this run only: it is
  // not remembered), else the one remembered. A folder that cannot be used is named in
  // the banner; the default pictures stay.
  void start(const QString& commandLineFolder);
  // Takes the pictures from `folder` (empty: the default pictures) and repaints the
  // table with them. False, with the reason in the banner, when the folder cannot be
  // used; the table then keeps the pictures it had. The folder is remembered unless
  // `rememberIt` is false.
  bool use(const QString& folder, bool rememberIt = true);
  // The folder dialog of View > Tiles....
  void chooseWithDialog();
  // The folder in use; empty for the default pictures.
  QString folder() const;

 private:
  void remember(const QString& folder) const;
  void updateEntries();

  QWidget& window_;
  GlPanel& panel_;
  ProblemBanner& banner_;
  bool useSettings_;
  QAction* tiles_ = nullptr;
  QAction* defaultTiles_ = nullptr;
};
