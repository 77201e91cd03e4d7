// The form's menus and their actions: File, Edit, Play, View and Help, each entry also a
// key of the window (the entries are added to the form itself, so that their keys work
// with every menu closed), and Help's Keys and About boxes.

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextDocument>
#include <QDoubleSpinBox>
#include <cmath>
#include <utility>

#include "window/gl_panel.h"
#include "window/hand_list.h"
#include "window/language.h"
#include "window/log_watch.h"
#include "window/my_form.h"
#include "window/record_status.h"
#include "window/review_view.h"
#include "window/stats_dock.h"
#include "window/tiles_menu.h"
#include "window/unseen_panel.h"
#include "window/view_options.h"
#include "window/waits_view.h"
#include "window/window_exports.h"

#ifndef MAHJONG_VERSION
// The value has to be a quoted string, whether the build sets it or this fallback does:
// showAbout() joins it to the literal "mahjong-replay " by placing the two side by side, which
// works only for string literals.
#define MAHJONG_VERSION "unknown"
#endif

// The rows are written by hand, not gathered from the menus, so a shortcut changed in
// createMenus() has to be changed here too. The texts are only marked for translation in the
// MyForm context. The table is built once, at the first call, and showKeys() translates each row
// when it shows the list, so the static table holds no language of its own.
const std::vector<KeyHelp>& keyHelp() {
  static const std::vector<KeyHelp> keys = {
      {QT_TRANSLATE_NOOP("MyForm", "Space"),
       QT_TRANSLATE_NOOP("MyForm", "play or pause (not while a number is being typed)")},
      {QT_TRANSLATE_NOOP("MyForm", "Right / Left"), QT_TRANSLATE_NOOP("MyForm", "one step forward / back")},
      {QT_TRANSLATE_NOOP("MyForm", "Shift+Right / Shift+Left"), QT_TRANSLATE_NOOP("MyForm", "one turn forward / back")},
      {QT_TRANSLATE_NOOP("MyForm", "Page Down or ] / Page Up or ["),
       QT_TRANSLATE_NOOP("MyForm", "next / previous hand")},
      {QT_TRANSLATE_NOOP("MyForm", "Home / End"), QT_TRANSLATE_NOOP("MyForm", "start / end of the hand")},
      {QT_TRANSLATE_NOOP("MyForm", "+ / -"),
       QT_TRANSLATE_NOOP("MyForm", "faster / slower (the step interval by 0.1 s)")},
      {QT_TRANSLATE_NOOP("MyForm", "Ctrl+L"), QT_TRANSLATE_NOOP("MyForm", "go to a line of the log")},
      {QT_TRANSLATE_NOOP("MyForm", "F8 / Shift+F8"),
       QT_TRANSLATE_NOOP("MyForm", "next / previous record the rules audit reports")},
      {QT_TRANSLATE_NOOP("MyForm", "F9 / Shift+F9"),
       QT_TRANSLATE_NOOP("MyForm", "next / previous discard the review finds costly")},
      {QT_TRANSLATE_NOOP("MyForm", "Ctrl+O"), QT_TRANSLATE_NOOP("MyForm", "open a log")},
      {QT_TRANSLATE_NOOP("MyForm", "Ctrl+E / Ctrl+C"),
       QT_TRANSLATE_NOOP("MyForm", "export the position as a picture / copy it to the clipboard")},
      {QT_TRANSLATE_NOOP("MyForm", "F5"), QT_TRANSLATE_NOOP("MyForm", "open the log again, at the same step")},
      {QT_TRANSLATE_NOOP("MyForm", "F11"), QT_TRANSLATE_NOOP("MyForm", "full screen")},
      {QT_TRANSLATE_NOOP("MyForm", "F1"), QT_TRANSLATE_NOOP("MyForm", "this list")},
      {QT_TRANSLATE_NOOP("MyForm", "Ctrl+Q"), QT_TRANSLATE_NOOP("MyForm", "quit")},
      {QT_TRANSLATE_NOOP("MyForm", "Up / Down"),
       QT_TRANSLATE_NOOP("MyForm", "in a hand, turn or interval box: its next / previous value")},
  };
  return keys;
}

// Looks the entry up by object name among all descendants of the form and gives nullptr when there
// is none, a case setFollow() allows for. The names are identifiers, not shown text: they stay
// untranslated, and each has to be unique for the lookup to find the right entry.
QAction* MyForm::action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

// Makes an entry that the form owns and that sits both in the menu and on the form. All of the
// keys trigger it, but the tooltip names only the first: "One step forward" with the Right key
// becomes "One step forward (Right)". Checkable entries pass nullptr as handler and connect to
// toggled themselves, using the returned action.
QAction* MyForm::addMenuAction(QMenu* menu, const char* name, const QString& text, const QList<QKeySequence>& keys,
                               const QString& tip, std::function<void()> handler) {
  auto* entry = new QAction(text, this);
  entry->setObjectName(QString::fromLatin1(name));
  entry->setShortcuts(keys);
  const QString keyText = keys.isEmpty() ? QString() : " (" + keys.front().toString(QKeySequence::NativeText) + ")";
  entry->setToolTip(tip + keyText);
  entry->setStatusTip(tip);
  // An empty std::function would connect without complaint and then throw when the entry is
  // triggered, so it is left unconnected.
  if (handler) connect(entry, &QAction::triggered, this, std::move(handler));
  menu->addAction(entry);
  // Also on the window itself, so that its keys work with every menu closed.
  addAction(entry);
  return entry;
}

// Runs once, after the panel, the docks, the waits view, the seat labels and button1 exist, since
// it uses them all without a null check. It also has to come before the first loadResults(), which
// dereferences the recordStatus_ made here.
void MyForm::createMenus() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("menuBar");
  // Keeps the bar inside the window even on a desktop with a global menu bar, where the corner
  // widget set below would have no place.
  menuBar_->setNativeMenuBar(false);
  recordStatus_ = new RecordStatus(menuBar_);
  menuBar_->setCornerWidget(recordStatus_, Qt::TopRightCorner);

  QMenu* file = menuBar_->addMenu(tr("&File"));
  addMenuAction(file, "actionOpen", tr("&Open..."), {QKeySequence(Qt::CTRL | Qt::Key_O)}, tr("Open another game log"),
                [this] { openWithDialog(); });
  QMenu* recentMenu = file->addMenu(tr("Open Rece&nt"));
  recentMenu->setObjectName("menuRecent");
  recent_.setMenu(recentMenu);
  addMenuAction(file, "actionReload", tr("&Reload"), {QKeySequence(Qt::Key_F5)},
                tr("Open the log again and return to the same step"), [this] { reload(); });
  file->addSeparator();
  // Made before either menu is filled, because the same object adds entries to File here and to
  // Edit further down.
  exports_ = new WindowExports(*this, *lumooglPanelControl1);
  exports_->addFileEntries(file);
  addMenuAction(file, "actionExportChart", tr("&Export Chart..."), {},
                tr("Write the score chart as a PNG or SVG picture"),
                [this] {
                  const QString png = tr("PNG picture (*.png)");
                  const QString svg = tr("SVG picture (*.svg)");
                  // Passed by address to the dialog: it goes in as the type selected at first and
                  // comes back as the type the user chose. The comparison with svg below relies on
                  // both being the same translated strings.
                  QString filter = png;
                  const QString folder = recent_.lastFolder().isEmpty() ? QDir::currentPath() : recent_.lastFolder();
                  QString path = QFileDialog::getSaveFileName(this, tr("Export the score chart"),
                                                              folder + "/scores.png",
                                                              png + ";;" + svg, &filter,
                                                              QFileDialog::DontUseNativeDialog);
                  // An empty path means that the dialog was cancelled.
                  if (path.isEmpty()) return;
                  // A name without an extension gets the one of the type chosen.
                  if (QFileInfo(path).suffix().isEmpty()) path += filter == svg ? ".svg" : ".png";
                  // The chart need not have been shown before: exportChart() gets it through
                  // scoreChart(), which builds it on demand. A failure is shown there as a notice,
                  // so the result is not needed here.
                  exportChart(path);
                });
  addMenuAction(file, "actionStatisticsOfFolder", tr("Statistics of a &Folder..."), {},
                tr("Each seat's figures over every log of a folder"), [this] {
                  const QString folder = QFileDialog::getExistingDirectory(
                      this, tr("Statistics of a folder"), recent_.lastFolder().isEmpty() ? QDir::currentPath() : recent_.lastFolder(),
                      QFileDialog::DontUseNativeDialog);
                  if (folder.isEmpty()) return;
                  statsDock_->show();
                  // When docks are tabbed together, show() alone can leave this one behind another
                  // tab.
                  statsDock_->raise();
                  QString problem;
                  // The text is used only when runFolder() returns false.
                  if (!statsDock_->runFolder(folder, &problem)) showNotice(problem);
                });
  file->addSeparator();
  // Closing the window, instead of ending the application directly, sends the usual close event,
  // as the window's own close button does.
  addMenuAction(file, "actionQuit", tr("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, tr("Close the viewer"),
                [this] { close(); });

  QMenu* edit = menuBar_->addMenu(tr("&Edit"));
  exports_->addEditEntries(edit);

  QMenu* play = menuBar_->addMenu(tr("&Play"));
  // A toggle, which reload() also calls to resume a replay that it paused.
  addMenuAction(play, "actionPlayPause", tr("&Play / Pause"), {QKeySequence(Qt::Key_Space)},
                tr("Play or pause the replay"), [this] { button1_Click(); });
  play->addSeparator();
  addMenuAction(play, "actionStepForward", tr("Step &Forward"), {QKeySequence(Qt::Key_Right)}, tr("One step forward"),
                [this] { stepForward(); });
  addMenuAction(play, "actionStepBack", tr("Step &Back"), {QKeySequence(Qt::Key_Left)}, tr("One step back"),
                [this] { stepBack(); });
  addMenuAction(play, "actionTurnForward", tr("&Next Turn"), {QKeySequence(Qt::SHIFT | Qt::Key_Right)},
                tr("One turn forward"), [this] { turnForward(); });
  addMenuAction(play, "actionTurnBack", tr("P&revious Turn"), {QKeySequence(Qt::SHIFT | Qt::Key_Left)},
                tr("One turn back"), [this] { turnBack(); });
  addMenuAction(play, "actionNextHand", tr("Ne&xt Hand"),
                {QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_BracketRight)},
                tr("The start of the next hand"), [this] { nextHand(); });
  addMenuAction(play, "actionPreviousHand", tr("Pre&vious Hand"),
                {QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::Key_BracketLeft)}, tr("The start of the previous hand"),
                [this] { previousHand(); });
  addMenuAction(play, "actionHandStart", tr("&Start of Hand"), {QKeySequence(Qt::Key_Home)},
                tr("The first step of this hand"), [this] { goToHandStart(); });
  addMenuAction(play, "actionHandEnd", tr("&End of Hand"), {QKeySequence(Qt::Key_End)},
                tr("The last step of this hand"), [this] { goToHandEnd(); });
  play->addSeparator();
  // On many keyboards plus is Shift with the equals key, so the plain equals key is taken as well.
  addMenuAction(play, "actionFaster", tr("F&aster"), {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)},
                tr("Step 0.1 s sooner"), [this] { faster(); });
  addMenuAction(play, "actionSlower", tr("S&lower"), {QKeySequence(Qt::Key_Minus)}, tr("Step 0.1 s later"),
                [this] { slower(); });
  play->addSeparator();
  addMenuAction(play, "actionGoToLine", tr("&Go to Line..."), {QKeySequence(Qt::CTRL | Qt::Key_L)},
                tr("The step that reads a line of the log"), [this] {
                  // exec() below runs its own event loop, in which timers still fire, so a playing
                  // replay would move on behind the prompt. Cancelling the prompt leaves the
                  // replay paused.
                  pauseForStep();
                  QInputDialog prompt(this);
                  prompt.setObjectName("goToLine");
                  prompt.setWindowTitle(tr("Go to Line"));
                  prompt.setLabelText(lineRangeText());
                  // Text, not the dialog's integer mode, because that mode is limited to an int
                  // while line numbers are 64-bit. It also lets the notice below quote exactly
                  // what was typed.
                  prompt.setInputMode(QInputDialog::TextInput);
                  if (prompt.exec() != QDialog::Accepted) return;
                  const QString text = prompt.textValue();
                  bool ok = false;
                  // Spaces around the number are accepted, so " 42 " gives 42. An empty text or
                  // "12a" clears ok, and "0" is refused separately because lines count from 1. A
                  // number past the range in the prompt is not stopped here but passed to
                  // goToLine().
                  const qulonglong line = text.trimmed().toULongLong(&ok);
                  if (!ok || line == 0) {
                    showNotice(tr("\"%1\" is not a line number.").arg(text));
                    return;
                  }
                  goToLine(line);
                });
  play->addSeparator();
  QAction* follow = addMenuAction(play, "actionFollow", tr("F&ollow"), {},
                                  tr("Keep the log open and take in the hands written to it"), nullptr);
  follow->setCheckable(true);
  // This has to be toggled, not triggered: setFollow() may only call setChecked() and return,
  // counting on this signal to call it again. triggered comes only when the entry is activated, so
  // a change made from code would tick the entry and do nothing else.
  connect(follow, &QAction::toggled, this, [this](bool on) { setFollow(on); });

  QMenu* view = menuBar_->addMenu(tr("&View"));
  // The window's present state decides the direction, not the tick of the entry.
  addMenuAction(view, "actionFullScreen", tr("&Full Screen"), {QKeySequence(Qt::Key_F11)}, tr("Fill the screen"),
                [this] { isFullScreen() ? showNormal() : showFullScreen(); });
  action("actionFullScreen")->setCheckable(true);
  QAction* keep = addMenuAction(view, "actionKeepProportions", tr("&Keep Table Proportions"), {},
                                tr("Draw the table at its designed shape, centred"), nullptr);
  keep->setCheckable(true);
  // Ticked before the signal is connected, so the handler does not run while the window is still
  // being built. The panel is therefore told directly on the next line, and the two values have to
  // agree.
  keep->setChecked(true);
  lumooglPanelControl1->setKeepProportions(true);
  connect(keep, &QAction::toggled, this, [this](bool on) {
    lumooglPanelControl1->setKeepProportions(on);
    placeAll();
    lumooglPanelControl1->update();
  });
  view->addSeparator();
  // The dock's own action: its tick and the dock's visibility follow each other in both
  // directions, so no handler is connected. The same holds for the other docks' entries below. Qt
  // names the action after the dock's title, hence the text set here to give it a mnemonic.
  QAction* list = handList_->toggleViewAction();
  list->setObjectName("actionHandList");
  list->setText(tr("&Hand List"));
  list->setStatusTip(tr("Show or hide the list of hands"));
  view->addAction(list);
  QAction* chart = chartDock_->toggleViewAction();
  chart->setObjectName("actionScoreChart");
  chart->setText(tr("&Score Chart"));
  chart->setStatusTip(tr("Show or hide the running-score chart"));
  view->addAction(chart);
  QAction* all = addMenuAction(view, "actionShowAllResults", tr("Show &All Results"), {},
                               tr("List every hand with its result, also those not played yet"), nullptr);
  all->setCheckable(true);
  // The list is switched first because showResults() reads the setting back through chartedHands()
  // for the chart and the statistics. With eight complete hands read and the replay in the middle
  // of the third, those cover two hands with the entry off and all eight with it on.
  connect(all, &QAction::toggled, this, [this](bool on) {
    handList_->setShowAll(on);
    showResults();
  });
  QAction* waits = addMenuAction(view, "actionShowWaits", tr("Show &Waits"), {},
                                 tr("Show beside each hand the tiles that would complete it"), nullptr);
  waits->setCheckable(true);
  // Only changes are passed on, so the view has to be hidden at this point to match the unticked
  // entry.
  connect(waits, &QAction::toggled, waitsView_, &QWidget::setVisible);
  QAction* unseen = unseenPanel_->toggleViewAction();
  unseen->setObjectName("actionUnseenTiles");
  unseen->setText(tr("&Unseen Tiles"));
  unseen->setStatusTip(tr("Show or hide how many of each tile the bottom seat cannot see"));
  view->addAction(unseen);
  QAction* statistics = statsDock_->toggleViewAction();
  statistics->setObjectName("actionStatistics");
  statistics->setText(tr("Statisti&cs"));
  statistics->setStatusTip(tr("Show or hide each seat's figures over the hands the hand list shows"));
  view->addAction(statistics);
  QAction* efficiency = efficiencyDock_->toggleViewAction();
  efficiency->setObjectName("actionEfficiency");
  efficiency->setText(tr("Efficie&ncy"));
  efficiency->setStatusTip(tr("Show or hide the shanten and accepted tiles of each discard the seat to act could make"));
  view->addAction(efficiency);
  // The callback reads viewOptions_, which is assigned only once the constructor has returned, so
  // it must not be called from within the constructor. It carries a changed view to everything
  // that depends on it: the waits and unseen tiles get the bottom seat and the hiding of other
  // hands as arguments, while refreshEfficiency() reads the same options itself.
  viewOptions_ = new ViewOptions(this, view, {label2, label3, label4, label5}, [this] {
    followBottomSeat(waitsView_, unseenPanel_, viewOptions_->view().bottomSeat, viewOptions_->view().hideOtherHands);
    refreshEfficiency();
    placeAll();
    lumooglPanelControl1->update();
  });
  view->addSeparator();
  tilesMenu_ = new TilesMenu(*this, *lumooglPanelControl1, banner_, view, options_.useSettings);
  new LanguageMenu(this, view);

  QMenu* help = menuBar_->addMenu(tr("&Help"));
  addMenuAction(help, "actionKeys", tr("&Keys"), {QKeySequence(Qt::Key_F1)}, tr("The keys of the viewer"),
                [this] { showKeys(); });
  addMenuAction(help, "actionAbout", tr("&About"), {}, tr("The viewer's version"), [this] { showAbout(); });

  // The key is written out here, unlike in the tips addMenuAction() builds, so it has to be
  // changed along with the key of actionPlayPause.
  button1->setToolTip(tr("Play or pause (Space)"));
}

// The text is built anew at each call, in the language then in use, while the box is made once and
// kept: closing it only hides it.
void MyForm::showKeys() {
  QString text = "<table>";
  for (const KeyHelp& key : keyHelp()) {
    // Escaped after translation, because the box shows rich text and a "<" or "&" in a translation
    // would be read as markup.
    text += "<tr><td><b>" + tr(key.keys).toHtmlEscaped() + "</b>&nbsp;&nbsp;</td><td>" + tr(key.what).toHtmlEscaped() +
            "</td></tr>";
  }
  text += "</table>";
  if (keysBox_ == nullptr) {
    keysBox_ = new QMessageBox(QMessageBox::NoIcon, tr("Keys"), text, QMessageBox::Close, this);
    keysBox_->setObjectName("keys");
    keysBox_->setTextFormat(Qt::RichText);
  }
  // Also needed for a box made earlier, which still holds its previous text.
  keysBox_->setText(text);
  // The box wraps a text wider than half the screen, which clips the table's longest
  // keys: its label asks for the table's whole width instead.
  if (auto* label = keysBox_->findChild<QLabel*>("qt_msgbox_label"); label != nullptr) {
    // Lays the same text out in the label's own font to learn how wide it is without wrapping. The
    // label is found by a name internal to Qt, so if it is missing the box simply keeps its usual
    // width.
    QTextDocument table;
    table.setDefaultFont(label->font());
    table.setHtml(text);
    // Rounded up so that a fraction of a pixel cannot force a wrap, with the margin added for both
    // sides: an ideal width of 612.3 and a margin of 4 give 613 + 8 = 621.
    label->setMinimumWidth(static_cast<int>(std::ceil(table.idealWidth())) + 2 * label->margin());
  }
  // show() returns at once, where exec() would hold the caller until the box is closed.
  keysBox_->show();
}

// The box is made once and found again by its object name, but its text is written at every call,
// since the fonts in use and the folder of tile pictures may have changed.
void MyForm::showAbout() {
  auto* about = findChild<QMessageBox*>("about");
  if (about == nullptr) {
    about = new QMessageBox(QMessageBox::Information, tr("About MahJong"), QString(), QMessageBox::Close, this);
    about->setObjectName("about");
  }
  // The faces the window's text is drawn in, as fontconfig resolves the design's fonts.
  const QString latin = QFontInfo(label7->font()).family();
  // QFontInfo gives the family actually used, where the font's own family() would give only the
  // one asked for.
  const QString seats = QFontInfo(label2->font()).family();
  QStringList lines;
  lines << "mahjong-replay " MAHJONG_VERSION << QString()
        << tr("Replays a recorded game of four-player mahjong from its Big5 log.") << QString()
        << tr("Licence: GNU General Public License, version 2 or later (GPL-2.0-or-later), the code and the "
              "default pictures; it comes with no warranty.")
        << QString()
        << tr("Fonts: Carlito and Caladea, in place of Calibri and Cambria (SIL Open Font License 1.1); "
              "WenQuanYi Micro Hei for Chinese (Apache License 2.0, or GPL-3.0-or-later with the font "
              "exception). In use here: %1, %2.")
               .arg(latin, seats)
        << QString()
        << tr("Tiles: the default pictures' faces come from the \"Default\" mahjongg tileset of KDE by Raquel "
              "Ravanini (GPL-2.0-or-later). Pictures made from another KDE tileset are under its licence, in "
              "the .copyright file beside it.");
  // An empty folder stands for the default pictures, which is also what is reported if the tiles
  // menu has not been made yet.
  const QString folder = tilesMenu_ != nullptr ? tilesMenu_->folder() : QString();
  lines << (folder.isEmpty() ? tr("The table shows the default pictures.")
                             : tr("The table shows the pictures of %1, under their own licence.").arg(folder));
  // Each empty QString in the list becomes a blank line between paragraphs.
  about->setText(lines.join('\n'));
  about->show();
}

QString MyForm::lineRangeText() const {
  // The lines the log's hands hold: from the first hand's first to the last one read.
  if (results_.empty()) return tr("Line of the log (as --check numbers it):");
  const std::uint64_t first = std::max<std::uint64_t>(1, results_.front().firstLine);
  const std::uint64_t last = std::max(first, results_.back().lastLine);
  // logFeed_ is null until loadResults() has run for the first time. While it is still indexing,
  // the last line is only the end of what has been read, and the wording says so.
  if (logFeed_ != nullptr && logFeed_->indexing()) {
    return tr("Line of the log, %1 to %2 read so far (as --check numbers it):").arg(first).arg(last);
  }
  return tr("Line of the log, %1 to %2 (as --check numbers it):").arg(first).arg(last);
}

// The box holds the interval between steps, so faster means a step down: 1.0 s becomes 0.9 s.
// Going through stepBy() applies the box's own step size and limits, as its arrows do.
void MyForm::faster() { numericUpDown1->stepBy(-1); }
void MyForm::slower() { numericUpDown1->stepBy(1); }

