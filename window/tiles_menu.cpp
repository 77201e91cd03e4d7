/*
 * Switches the folder the table's pictures come from. The command line, the settings, the dialog
 * and the default entry all end in use(), where an empty folder means the default pictures. The
 * folder in use is held by TextureApp and read back through folder(), so the menu entries and the
 * dialog's starting place follow it without a copy here.
 */
#include "window/tiles_menu.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QSettings>
#include <string>

#include "window/gl_panel.h"
#include "window/language.h"
#include "window/problem_banner.h"
#include "gl/texture_app.h"

namespace {
constexpr const char* kSettingsKey = "view/tiles";
}  // namespace

TilesMenu::TilesMenu(QWidget& window, GlPanel& panel, ProblemBanner& banner, QMenu* view, bool useSettings)
    : QObject(&window), window_(window), panel_(panel), banner_(banner), useSettings_(useSettings) {
  tiles_ = view->addAction(tr("&Tiles..."));
  tiles_->setObjectName("actionTiles");
  tiles_->setStatusTip(tr("Draw the table with the pictures of another folder"));
  connect(tiles_, &QAction::triggered, this, [this] { chooseWithDialog(); });
  defaultTiles_ = view->addAction(tr("&Default Tiles"));
  defaultTiles_->setObjectName("actionDefaultTiles");
  defaultTiles_->setStatusTip(tr("Draw the table with the viewer's own pictures again"));
  connect(defaultTiles_, &QAction::triggered, this, [this] { use(QString()); });
  updateEntries();
  // The tooltip is put together from translated text and the folder, so it has to be built again
  // in the new language.
  onLanguageChange(this, [this] { updateEntries(); });
}

void TilesMenu::start(const QString& commandLineFolder) {
  if (!commandLineFolder.isEmpty()) {
    // Holds for this run only: the remembered folder is neither read nor overwritten.
    use(commandLineFolder, false);
    return;
  }
  if (!useSettings_) return;
  const QString remembered = QSettings().value(kSettingsKey).toString();
  // A remembered folder that is gone is said once and forgotten.
  if (!remembered.isEmpty() && !use(remembered)) remember(QString());
}

bool TilesMenu::use(const QString& folder, bool rememberIt) {
  const std::string path = QFile::encodeName(folder).toStdString();
  // A refused folder returns before anything is remembered or reloaded, so the settings and menu
  // entries still match the pictures on show.
  if (const std::string problem = TextureApp::useTileFolder(path); !problem.empty()) {
    banner_.showProblem("mahjong-replay: tiles " + problem + "; the table keeps its pictures");
    return false;
  }
  if (rememberIt) remember(folder);
  updateEntries();
  // Loaded into the textures the seats already hold, in the panel's context; before the
  // first paint the pictures are loaded from the folder then.
  if (TextureApp::texturesAreLoaded() && panel_.isValid()) {
    {
      // The inner block limits how long this object lives: it is gone before the banner is changed
      // and the repaint asked for.
      GlPanel::OutsidePaint current(panel_);
      TextureApp::reloadTextures();
    }
    banner_.showMissingPictures(TextureApp::missingPictureNames());
  }
  panel_.update();
  return true;
}

void TilesMenu::chooseWithDialog() {
  const QString chosen =
      QFileDialog::getExistingDirectory(&window_, tr("Tiles: a folder of pictures"), folder(),
                                        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (!chosen.isEmpty()) use(chosen);
}

QString TilesMenu::folder() const { return QFile::decodeName(TextureApp::tileFolder().c_str()); }

void TilesMenu::remember(const QString& folder) const {
  if (!useSettings_) return;
  QSettings settings;
  // The default is stored as a missing key, which start() reads as an empty string and leaves
  // alone.
  if (folder.isEmpty()) {
    settings.remove(kSettingsKey);
  } else {
    settings.setValue(kSettingsKey, folder);
  }
}

void TilesMenu::updateEntries() {
  const QString current = folder();
  defaultTiles_->setEnabled(!current.isEmpty());
  tiles_->setToolTip(current.isEmpty() ? tr("The default pictures") : tr("The pictures of %1").arg(current));
}
