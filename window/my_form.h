#pragma once
// The viewer's window: the table on the OpenGL panel, the status labels around it, and
// the top row with the hand and turn boxes, the step interval and Pause/Start; the docks
// beside the table and the timeline below it.
//
// The form owns the window's parts and ties them together; each part is a file of its
// own: the controls' layout in design pixels (design_layout), the menus and their
// actions (my_form_menus.cpp), playback with its timer, steps and jumps (playback), the
// log shown with open, reload, follow and the recent files (my_form_log.cpp, log_files),
// the docks and the results they show (my_form_results.cpp), the problem banner
// (problem_banner) and the settings (window_settings). The console prompt
// (console_prompt) and the icon (window_icon) are the start-up's.
//
// Writes to a box that change its value raise its change handler at once, nested inside
// the code that wrote, so the status refresh after a box's hand jump can cause a turn
// jump; the refresh after a step or a menu jump only shows the position reached.

#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "results/results.h"
#include "window/design_layout.h"
#include "window/log_files.h"
#include "window/playback.h"
#include "window/problem_banner.h"

class QAction;
class QDockWidget;
class QMainWindow;
class QDoubleSpinBox;
class QIcon;
class QLabel;
class QMenu;
class QMenuBar;
class QMessageBox;
class QPushButton;
class QSpinBox;
class QTimer;
class GlPanel;
class HandList;
class LogFeed;
class AuditMarks;
class EfficiencyDock;
class ReviewMarks;
class ResultBanner;
class ScoreChart;
class StandingsPanel;
class StatsDock;
class Subject;
class WindowExports;
class UnseenPanel;
class WaitsView;
class TilesMenu;
class Timeline;
class RecordStatus;
class ViewOptions;

// What the window is asked to do beyond the defaults.
struct FormOptions {
  // Read and keep the window's size and place, the step interval, the recent files and
  // the last folder in the user's settings.
  bool useSettings = false;
  // Open paused at this position once the first frame is drawn (the pictures must be
  // loaded before seats look them up): hand from 1, then turn; or the step reading a
  // line. 0: not asked for.
  std::uint32_t hand = 0;
  std::uint32_t turn = 0;
  std::uint64_t line = 0;
  // A folder to take the pictures from first (--tiles DIR); empty: the one remembered in
  // the settings, else the default pictures.
  std::string tiles;
  // Follow the log (Play > Follow on): what is appended to it is taken in as it comes.
  bool follow = false;
  // No log was chosen (the start-up file dialog was cancelled): the window opens empty,
  // with its prompt to open one, and says nothing about the file it did not open.
  bool noLog = false;
};

// One entry of Help > Keys: the keys and what they do.
struct KeyHelp {
  const char* keys;
  const char* what;
};
// The window's keys, as Help > Keys lists them.
const std::vector<KeyHelp>& keyHelp();

class MyForm : public QWidget {
  Q_OBJECT

 public:
  // Shows `subject`, which must outlive the window, and makes it the window's engine
  // (morvane::morvane, window/window_engine.h), through which the handlers reach it. The window starts playing:
  // the first step comes one interval after the event loop starts.
  explicit MyForm(Subject& subject, const FormOptions& options = {}, QWidget* parent = nullptr);
  ~MyForm() override;
  MyForm(const MyForm&) = delete;
  MyForm& operator=(const MyForm&) = delete;

  // Shows `line` in the banner above the table, under any lines it shows already, and
  // on standard error. The window grows by what the banner takes, so the table keeps
  // its size.
  void showProblem(const std::string& line) { banner_.showProblem(line); }
  // The banner's line for pictures that could not be loaded; nothing when none is named.
  void showMissingPictures(const std::vector<std::string>& names) { banner_.showMissingPictures(names); }
  // True once the banner has shown anything.
  bool reportedProblem() const { return banner_.reported(); }
  // The banner, made when it first has something to show.
  QLabel* banner() const { return banner_.label(); }
  ProblemBanner& problemBanner() { return banner_; }

  // Steps and jumps of the keys and the Play menu. Each pauses first while playing,
  // then shows the position reached in the labels and the boxes.
  void stepForward() { playback_->stepForward(); }
  void stepBack() { playback_->stepBack(); }
  void turnForward() { playback_->turnForward(); }
  void turnBack() { playback_->turnBack(); }
  void nextHand() { playback_->nextHand(); }
  void previousHand() { playback_->previousHand(); }
  void goToHandStart() { playback_->goToHandStart(); }
  void goToHandEnd() { playback_->goToHandEnd(); }
  // False, with a notice, when the line is in no hand.
  bool goToLine(std::uint64_t line);
  // The interval box's step down (faster) or up (slower).
  void faster();
  void slower();

  // Loads `fileName` in place of the log shown: true when it could be used. On failure
  // the banner says why and the log shown stays. Playing or paused stays as it was.
  bool openLog(const QString& fileName);
  // Opens the log shown again and returns to the step shown (the same log line when it
  // is unchanged, else the nearest earlier step); the change banner goes.
  bool reload();
  // Play > Follow: keeps the log open and takes in what is appended; at the end of what
  // is written, playback waits for the next hand instead of showing "End". Turned on for
  // a log read to its end, the log is read again, at the same step.
  void setFollow(bool on);
  // The background indexing and the watch on the file, and the change banner's Reload.
  LogFeed* logFeed() const { return logFeed_; }
  QPushButton* reloadButton() const { return banner_.reloadButton(); }
  // File > Open...: a file dialog starting in the folder of the log shown (else the last
  // folder a log was opened from).
  void openWithDialog();
  // The recent files, newest first, at most kMaxRecent.
  const QStringList& recentFiles() const { return recent_.files(); }
  static constexpr int kMaxRecent = RecentFiles::kMaxRecent;
  // Whether the window is at the log's end, showing "End".
  bool atEnd() const { return playback_->atEnd(); }
  // Whether the window shows no log: none was chosen, the one named could not be used,
  // or it holds no hand. It is empty then, with a prompt to open a log
  // (openPrompt); steps and Play do nothing.
  bool showsNoLog() const { return playback_->empty(); }
  // The timer, the steps and the jumps.
  Playback& playback() { return *playback_; }
  QPushButton* openPrompt() const { return openPrompt_; }
  // The rectangle of the panel the table is drawn in (all of it unless the table keeps
  // its proportions).
  QRect tableRect() const;
  // The top of the table's area: below the menu bar and the banner.
  int tableTop() const;
  // Where the panel and the top row go: below the menu bar and the banner, between the
  // docks.
  QRect tableArea() const;

  // The results of the log shown and the widgets that show them: the hand list and the
  // score chart in docks beside the table, the result banner and the final standings
  // over it. The chart is made when its dock is first shown (Qt Charts is slow to start).
  const std::vector<results::Entry>& results() const { return results_; }
  HandList* handList() const { return handList_; }
  StatsDock* statsDock() const { return statsDock_; }
  // The rules audit's findings: marks in the hand list, F8 / Shift+F8.
  AuditMarks* auditMarks() const { return auditMarks_; }
  // The review of decisions: View > Efficiency, the losses' marks and F9 / Shift+F9.
  EfficiencyDock* efficiencyDock() const { return efficiencyDock_; }
  ReviewMarks* reviewMarks() const { return reviewMarks_; }
  // Whether the window reads and keeps the user's settings.
  bool usesSettings() const { return options_.useSettings; }
  ResultBanner* resultBanner() const { return resultBanner_; }
  StandingsPanel* standings() const { return standings_; }
  QDockWidget* chartDock() const { return chartDock_; }
  // View > Show Waits over the table and the View > Unseen Tiles dock.
  WaitsView* waitsView() const { return waitsView_; }
  UnseenPanel* unseenPanel() const { return unseenPanel_; }
  // The strip below the table: a slider over the steps of the hand shown.
  Timeline* timeline() const { return timeline_; }
  // The chart; made now if its dock has not been shown yet.
  ScoreChart* scoreChart();
  // Jumps to the start of hand `hand` (0-based) as the hand box does; a hand the log
  // does not hold is ignored.
  void goToHand(int hand) { playback_->goToHand(hand); }
  // Writes the chart to `path` (PNG or SVG); false, with the reason shown, on failure.
  bool exportChart(const QString& path);

  QMenuBar* menuBar() const { return menuBar_; }
  // The exports of the table (File > Export Position..., Edit > Copy Position, ...).
  WindowExports* exports() const { return exports_; }
  // View's cues and point of view (Last Discard ... Hide Other Hands).
  ViewOptions* viewOptions() const { return viewOptions_; }
  // The status bar in the menu bar's corner: the record the last step read
  // (showRecord), and passing messages of other parts of the window (showMessage).
  RecordStatus* recordStatus() const { return recordStatus_; }
  // View > Tiles... and Default Tiles.
  TilesMenu* tilesMenu() const { return tilesMenu_; }
  // The menu entries, by their object names ("actionStepBack", ...).
  QAction* action(const char* name) const;
  // Help > Keys and the notice for a line in no hand, once shown.
  QMessageBox* keysBox() const { return keysBox_; }
  QMessageBox* noticeBox() const { return noticeBox_; }

  // Writes the six status labels for the position the engine is at, as a step shows
  // them ("End" when `atEnd`), and lays them out; the boxes and the rest stay. For
  // exports that draw other steps than the one shown.
  void writeStatusLabels(bool atEnd);
  // The controls drawn over the table, back to front: the status labels and the
  // result banner.
  std::vector<QWidget*> tableOverlays() const;

  // The status refresh: labels, hand and turn boxes, then the panel is invalidated.
  // (Hides QWidget::update on purpose; Qt calls its own non-virtually.)
  void update();

  // Event handlers, public so that tests can drive them as the toolkit would.
  void timer1_Tick();
  void button1_Click();
  void numericUpDown1_ValueChanged();
  void NumericUpDown2_ValueChanged();
  void NumericUpDown3_ValueChanged();
  void lumooglPanelControl1_Paint();

  GlPanel* lumooglPanelControl1 = nullptr;
  QTimer* timer1 = nullptr;
  QLabel* label1 = nullptr;
  QLabel* label2 = nullptr;
  QLabel* label3 = nullptr;
  QLabel* label4 = nullptr;
  QLabel* label5 = nullptr;
  QPushButton* button1 = nullptr;
  QLabel* label6 = nullptr;
  QDoubleSpinBox* numericUpDown1 = nullptr;
  QSpinBox* numericUpDown2 = nullptr;
  QLabel* label7 = nullptr;
  QLabel* label8 = nullptr;
  QLabel* label9 = nullptr;
  QLabel* label10 = nullptr;
  QSpinBox* numericUpDown3 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitializeComponent();
  void createMenus();
  QAction* addMenuAction(QMenu* menu, const char* name, const QString& text, const QList<QKeySequence>& keys,
                         const QString& tip, std::function<void()> handler);
  // Widens the hand and turn boxes to five digits and moves the captions after them.
  void widenPositionBoxes();
  // Pauses when playing; a step or jump comes next.
  void pauseForStep() { playback_->pause(); }
  // Shows the position reached: the refresh, with the boxes only following it.
  void showPosition();
  // Playback started or stopped: the button's text, and the boxes work only while paused.
  void showPlaying(bool playing);
  // Paints the table now, and with it whatever else a step marked as changed; not the
  // whole window, whose docks and controls mostly stay as they were.
  void repaintTable();
  void showEnd();
  // The texts and box ranges of a window that has shown no step yet.
  void resetControls();
  void updateTitle();
  void applyStartPosition();
  void loadSettings();
  void saveSettings() const;
  void showNotice(const QString& text);
  // The Go to Line prompt: the range of lines the log's hands hold.
  QString lineRangeText() const;
  void showKeys();
  void showAbout();
  // Per-frame view: cleared to white, the table's 100 x 100 orthographic view.
  void glInit();
  QLabel* makeLabel(const QString& text, const QFont& font, QRect design, unsigned anchor);
  void placeAll();
  // Writes `value` into a box unless the box cannot hold it.
  static void writeBox(QSpinBox* box, std::int64_t value);
  int turnBoxMaximum() const;

  // Reads the results of the log just loaded into the widgets.
  void loadResults();
  // Shows where playback is in the list and the chart, and the banner and the standings
  // that belong there.
  void showResults();
  // The Statistics dock counts the hands the hand list shows with their results.
  void updateStatistics();
  void createDocks();
  void placeStandings();
  // The hands whose points the chart shows.
  int chartedHands() const;

  // The banner grew by `change` logical pixels: so does the window, and it is laid out.
  void bannerResized(int change);
  // The banner's line for a log read through without a hand, once; the window is
  // emptied then.
  void showNoHand();
  // Empties the window of a log it cannot show (no steps, no results) and shows the
  // prompt to open one; or, for a log it shows, hides the prompt.
  void setNoLog(bool none);
  // Takes the hands indexed since the last call into the results, the hand list, the
  // chart, the standings and the hand box's maximum.
  void takeInNewHands();
  // The log file is no longer what was read: the banner shows `line`, with a Reload
  // button.
  void showFileChange(const QString& line);
  // Playback reached the end of what a followed log holds so far.
  void showWaiting();
  // The window's file dialog and recent files start in the folder of the log shown,
  // else the last folder a log was opened from.
  QString startFolder() const;

  // The window's engine, which every handler reaches through morvane::morvane.
  static Subject& engine();
  FormOptions options_;
  DesignLayout layout_;
  ProblemBanner banner_;
  RecentFiles recent_;
  std::unique_ptr<Playback> playback_;
  QMenuBar* menuBar_ = nullptr;
  ViewOptions* viewOptions_ = nullptr;
  RecordStatus* recordStatus_ = nullptr;
  TilesMenu* tilesMenu_ = nullptr;
  QMessageBox* keysBox_ = nullptr;
  QMessageBox* noticeBox_ = nullptr;
  // Set while a refresh writes the boxes after a step or menu jump: they only follow.
  bool following_ = false;
  // Whether the first paint has looked for pictures that failed to load.
  bool picturesChecked_ = false;
  // The turn box's value right after the last turn jump.
  int prev_ = 0;

  // Holds the docks; its central widget marks the table's area, which the panel covers.
  QMainWindow* dockHost_ = nullptr;
  QWidget* tableArea_ = nullptr;
  // The central area: the table's area above the timeline's strip.
  QWidget* documentArea_ = nullptr;
  Timeline* timeline_ = nullptr;
  // The wheel's turn over the table not yet taken as a step (120 a notch).
  int wheelSteps_ = 0;
  // Set while placeAll lays the docks out: the table area's resize comes back to it.
  bool placing_ = false;
  QDockWidget* chartDock_ = nullptr;
  std::vector<results::Entry> results_;
  HandList* handList_ = nullptr;
  AuditMarks* auditMarks_ = nullptr;
  EfficiencyDock* efficiencyDock_ = nullptr;
  ReviewMarks* reviewMarks_ = nullptr;
  void refreshEfficiency();
  ResultBanner* resultBanner_ = nullptr;
  StandingsPanel* standings_ = nullptr;
  ScoreChart* scoreChart_ = nullptr;
  StatsDock* statsDock_ = nullptr;
  // File > Export Position, Export Hand as GIF and Edit > Copy Position.
  WindowExports* exports_ = nullptr;
  WaitsView* waitsView_ = nullptr;
  UnseenPanel* unseenPanel_ = nullptr;
  bool firstFrameShown_ = false;
  QPushButton* openPrompt_ = nullptr;
  LogFeed* logFeed_ = nullptr;
  // The status bar's message while playback waits for the next hand of a followed log.
  QString waitingText_;
  // How long after the first frame a chart shown at start-up is made.
  static constexpr int kChartDelayMs = 100;
};
