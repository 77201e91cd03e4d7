// The form itself: its controls and docks made and laid out, the status refresh after
// each step, the table's paint, the handlers of the button and the boxes, and the
// window's events (wheel, keys in the boxes, close). Its other concerns are in the
// parts my_form.h names.

#include "window/my_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QScreen>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QSettings>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "window/gl_panel.h"
#include "window/window_icon.h"
#include "window/window_settings.h"
#include "window/audit_marks.h"
#include "window/hand_list.h"
#include "window/language.h"
#include "window/log_watch.h"
#include "window/result_banner.h"
#include "window/score_chart.h"
#include "window/standings_panel.h"
#include "texts/status_panel.h"
#include "window/timeline.h"
#include "window/record_status.h"
#include "window/view_options.h"
#include "window/stats_dock.h"
#include "window/tiles_menu.h"
#include "window/unseen_panel.h"
#include "window/review_view.h"
#include "window/waits_view.h"
#include "window/window_engine.h"
#include "window/window_exports.h"
#include "player/player.h"
#include "draw/table_view.h"
#include "draw/canvas.h"
#include "gl/texture_app.h"
#include "replay/subject.h"
#include "tiles/text.h"

namespace {

constexpr int kInitialTurnMaximum = 100;
// The smallest table area, in logical pixels, at which no control overlaps another.
constexpr int kMinTableWidth = 560;
constexpr int kMinTableHeight = 420;

// The texts the labels show before the first step.
const char* const kInitialLabels[6] = {"東風東", "p0 $: 0", "$:0", "p2 $: 0", "$:0", "餘 64"};

int toBoxInt(std::uint64_t value) {
  return static_cast<int>(std::min<std::uint64_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

Subject& MyForm::engine() { return *morvane::morvane; }

MyForm::MyForm(Subject& subject, const FormOptions& options, QWidget* parent)
    : QWidget(parent),
      options_(options),
      banner_(*this, [this](int change) { bannerResized(change); }),
      recent_(*this, [this](const QString& fileName) { openLog(fileName); }) {
  morvane::morvane = &subject;
  InitializeComponent();
  numericUpDown1->setValue(1.0);
  if (options_.useSettings) loadSettings();
  // The pictures' folder is known before the first paint loads them.
  tilesMenu_->start(QFile::decodeName(options_.tiles.c_str()));
  playback_->setInterval(numericUpDown1->value());
  // The replay starts playing; the position boxes work only while paused.
  numericUpDown2->setEnabled(false);
  numericUpDown3->setEnabled(false);
  numericUpDown2->setMaximum(toBoxInt(engine().roundCount));
  updateTitle();
  if (!engine().fileName().empty() && engine().loadProblem().empty()) {
    recent_.remember(QString::fromStdString(engine().fileName()));
  }
  loadResults();
  // Following from the start: the engine was opened so, or is switched now.
  if (options_.follow || engine().indexing() == Subject::Indexing::kFollow) action("actionFollow")->setChecked(true);
  // A log that could not be used replays as an empty one; the window says why.
  if (!engine().loadProblem().empty() && !options_.noLog) showProblem("mahjong-replay: " + engine().loadProblem());
  // Nothing to show: the window is empty, with the prompt to open a log.
  if (options_.noLog || !engine().loadProblem().empty()) setNoLog(true);
  // A position asked for opens paused.
  if (options_.hand != 0 || options_.line != 0) pauseForStep();
  onLanguageChange(this, [this] {
    showResults();
    if (recordStatus_) recordStatus_->showRecord(engine());
    if (keysBox_ != nullptr && keysBox_->isVisible()) showKeys();
    if (auto* about = findChild<QMessageBox*>("about"); about != nullptr && about->isVisible()) showAbout();
    placeAll();
  });
}

MyForm::~MyForm() {
  if (options_.useSettings) saveSettings();
}

QLabel* MyForm::makeLabel(const QString& text, const QFont& font, QRect design, unsigned anchor) {
  auto* label = new QLabel(text, this);
  label->setProperty(kFixedTextProperty, true);
  label->setFont(font);
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, Qt::white);
  label->setPalette(palette);
  label->setFocusPolicy(Qt::NoFocus);
  layout_.add({label, design, anchor, true, false, false, font});
  return label;
}

void MyForm::InitializeComponent() {
  using enum DesignLayout::Anchor;
  setObjectName("MyForm");
  setWindowTitle("MahJong");
  setWindowIcon(windowIcon32());
  setFont(designFont(calibriFaces(), 9));

  createDocks();
  lumooglPanelControl1 = new GlPanel(this);
  lumooglPanelControl1->setObjectName("lumooglPanelControl1");
  connect(lumooglPanelControl1, &GlPanel::paint, this, &MyForm::lumooglPanelControl1_Paint);
  lumooglPanelControl1->installEventFilter(this);
  connect(lumooglPanelControl1, &QOpenGLWidget::frameSwapped, this, [this] { firstFrameShown_ = true; },
          Qt::SingleShotConnection);

  playback_ = std::make_unique<Playback>(*this, *morvane::morvane, *lumooglPanelControl1,
                                         Playback::Hooks{[this] { update(); }, [this] { showPosition(); },
                                                         [this] { showEnd(); }, [this] { showWaiting(); },
                                                         [this](bool playing) { showPlaying(playing); }});
  timer1 = playback_->timer();

  const QFont heading = designFont(calibriFaces(), 14.25);
  const QFont seatCambria = designFont(cambriaFaces(), 10);
  const QFont seatCalibri = designFont(calibriFaces(), 10);

  label1 = makeLabel(QString::fromUtf8("東風東"), heading, designRect(3, 52, 105, 36), kTop | kLeft);
  label2 = makeLabel("p0 $: 0", seatCambria, designRect(400, 788, 66, 23), kBottom);
  label3 = makeLabel("$:0", seatCalibri, designRect(807, 375, 35, 24), kRight);
  label4 = makeLabel("p2 $: 0", seatCambria, designRect(400, 10, 66, 23), kTop);
  label5 = makeLabel("$:0", seatCalibri, designRect(8, 375, 35, 24), kLeft);
  for (QLabel* seat : {label2, label3, label4, label5}) seat->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  label3->setLayoutDirection(Qt::LeftToRight);
  layout_.setSeatLabels({label2, label3, label4, label5});

  button1 = new QPushButton("Pause", this);
  button1->setObjectName("button1");
  button1->setProperty(kFixedTextProperty, true);
  button1->setFont(designFont(calibriFaces(), 11, true));
  {
    QPalette palette = button1->palette();
    palette.setColor(QPalette::ButtonText, QColor(0x80, 0x00, 0x00));  // maroon
    button1->setPalette(palette);
  }
  layout_.add({button1, designRect(786, 0, 90, 37), kTop | kRight, true, false, false, button1->font()});
  connect(button1, &QPushButton::clicked, this, &MyForm::button1_Click);

  label6 = makeLabel(QString::fromUtf8("餘 64"), designFont(calibriFaces(), 12, true), designRect(9, 102, 67, 29),
                     kTop | kLeft);
  {
    QPalette palette = label6->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB2, 0x22, 0x22));  // firebrick
    label6->setPalette(palette);
  }

  numericUpDown1 = new QDoubleSpinBox(this);
  numericUpDown1->setObjectName("numericUpDown1");
  numericUpDown1->setDecimals(1);
  numericUpDown1->setSingleStep(0.1);
  numericUpDown1->setRange(Playback::kMinInterval, Playback::kMaxInterval);
  numericUpDown1->setValue(1.0);
  numericUpDown1->setSuffix(tr(" s"));
  numericUpDown1->setToolTip(tr("Seconds between steps while playing, 0.1 to 10 (+ faster, - slower)"));
  layout_.add({numericUpDown1, designRect(680, 2, 100, 29), kTop | kRight, false, false, false, {}});
  connect(numericUpDown1, &QDoubleSpinBox::valueChanged, this, &MyForm::numericUpDown1_ValueChanged);

  const QFont boxFont = designFont(calibriFaces(), 9.75, true);
  numericUpDown2 = new QSpinBox(this);
  numericUpDown2->setObjectName("numericUpDown2");
  numericUpDown2->setFont(boxFont);
  numericUpDown2->setRange(1, 100);
  numericUpDown2->setValue(1);
  layout_.add({numericUpDown2, designRect(46, 0, 58, 31), kTop | kLeft, false, false, false, {}});
  connect(numericUpDown2, &QSpinBox::valueChanged, this, &MyForm::NumericUpDown2_ValueChanged);

  label7 = makeLabel(QString::fromUtf8("第"), heading, designRect(0, 0, 45, 36), kTop | kLeft | kRight);
  layout_.find(label7)->dockTop = true;
  label8 = makeLabel(QString::fromUtf8("局"), heading, designRect(106, 0, 45, 36), kTop | kLeft);
  label9 = makeLabel(QString::fromUtf8("第"), heading, designRect(154, 0, 45, 36), kTop | kLeft);

  numericUpDown3 = new QSpinBox(this);
  numericUpDown3->setObjectName("numericUpDown3");
  numericUpDown3->setFont(boxFont);
  numericUpDown3->setRange(1, kInitialTurnMaximum);
  numericUpDown3->setValue(1);
  layout_.add({numericUpDown3, designRect(201, 0, 58, 31), kTop | kLeft, false, false, false, {}});
  connect(numericUpDown3, &QSpinBox::valueChanged, this, &MyForm::NumericUpDown3_ValueChanged);

  label10 = makeLabel(QString::fromUtf8("手"), heading, designRect(261, 0, 45, 36), kTop | kLeft);

  // Typed digits count once the entry is done (Enter, an arrow, leaving the box): typing
  // "12" makes one change, to 12, not a jump to 1 and then one to 12.
  for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{numericUpDown1, numericUpDown2, numericUpDown3}) {
    box->setKeyboardTracking(false);
  }

  numericUpDown2->setToolTip(tr("The hand to go to, while paused (Page Up / Page Down, [ / ])"));
  numericUpDown3->setToolTip(tr("The turn of this hand to replay to, while paused (Shift+Left / Shift+Right)"));
  widenPositionBoxes();

  // The status labels sit on the table: no background of their own, and their fonts
  // follow the table's size; the wheel over them steps as over the table.
  for (QLabel* status : {label1, label2, label3, label4, label5, label6}) {
    status->setAutoFillBackground(false);
    status->installEventFilter(this);
    layout_.find(status)->onTable = true;
  }

  const QList<QLabel*> labels = {label1, label2, label3, label4, label5, label6, label7, label8, label9, label10};
  const QStringList labelNames = {"label1", "label2", "label3", "label4", "label5",
                                  "label6", "label7", "label8", "label9", "label10"};
  for (int i = 0; i < labels.size(); ++i) labels[i]->setObjectName(labelNames[i]);

  // Back to front. The top row's docked "第" spans the whole width, so it goes right in
  // front of the panel: every other control, the top seat's label among them, stays
  // visible over it.
  lumooglPanelControl1->lower();
  for (QWidget* control : std::initializer_list<QWidget*>{label7, label1, label2, label3, label4, label5, button1,
                                                          label6, numericUpDown1, numericUpDown2, label8, label9,
                                                          label10, numericUpDown3}) {
    control->raise();
  }
  // The docks' host lies behind everything: the panel covers its central area.
  dockHost_->stackUnder(lumooglPanelControl1);
  // On the panel: under the labels, the result banner and the standings.
  waitsView_ = new WaitsView(lumooglPanelControl1);
  resultBanner_ = new ResultBanner(this);
  standings_ = new StandingsPanel(this);
  standings_->hide();

  setTabOrder(lumooglPanelControl1, button1);
  setTabOrder(button1, numericUpDown1);
  setTabOrder(numericUpDown1, numericUpDown2);
  setTabOrder(numericUpDown2, numericUpDown3);

  createMenus();
  setAcceptDrops(true);
  // Space and the other keys reach the window from every control; a box keeps them
  // only while a number is being typed into it.
  for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{numericUpDown1, numericUpDown2, numericUpDown3}) {
    if (auto* edit = box->findChild<QLineEdit*>()) {
      edit->installEventFilter(this);
      connect(edit, &QLineEdit::textEdited, box, [box] { box->setProperty("typing", true); });
    }
    box->installEventFilter(this);
    connect(box, &QAbstractSpinBox::editingFinished, box, [box] { box->setProperty("typing", false); });
  }

  // The docks start beside the table, the list above the chart, and the window grows by
  // what they take so that the table keeps its designed size.
  const QSize design(fromDesign(kDesignWidth), fromDesign(kDesignHeight));
  resize(design.width() + fromDesign(640), tableTop() + design.height());
  placeAll();
  dockHost_->resizeDocks({handList_}, {fromDesign(640)}, Qt::Horizontal);
  dockHost_->resizeDocks({handList_, chartDock_}, {fromDesign(460), fromDesign(384)}, Qt::Vertical);
  placeAll();
  resize(size() + design - tableArea().size());
  // On a small screen the window opens at most about 80 % of it.
  if (const QScreen* shown = screen(); shown != nullptr) {
    const QSize most = shown->availableGeometry().size() * 0.8;
    if (width() > most.width() || height() > most.height()) resize(size().boundedTo(most).expandedTo(minimumSize()));
  }
  placeAll();
  timer1->start();
}

void MyForm::createDocks() {
  dockHost_ = new QMainWindow(this);
  // A main window is always made a window of its own: embed it.
  dockHost_->setWindowFlags(Qt::Widget);
  dockHost_->setObjectName("dockHost");
  // Between the docks: the table's area, and the timeline's strip below it.
  documentArea_ = new QWidget(dockHost_);
  documentArea_->setObjectName("documentArea");
  documentArea_->setMinimumSize(kMinTableWidth, kMinTableHeight + Timeline::stripHeight());
  documentArea_->installEventFilter(this);
  tableArea_ = new QWidget(documentArea_);
  tableArea_->setObjectName("tableArea");
  tableArea_->installEventFilter(this);
  timeline_ = new Timeline(documentArea_);
  connect(timeline_, &Timeline::stepChosen, this, [this](std::uint32_t hand, std::uint32_t step) {
    playback_->navigate([this, hand, step] { engine().goToStep(hand, step); });
  });
  dockHost_->setCentralWidget(documentArea_);

  handList_ = new HandList(dockHost_);
  dockHost_->addDockWidget(Qt::RightDockWidgetArea, handList_);
  connect(handList_, &HandList::handChosen, this, &MyForm::goToHand);

  chartDock_ = new QDockWidget(tr("Score Chart"), dockHost_);
  chartDock_->setObjectName("scoreChartDock");
  dockHost_->addDockWidget(Qt::RightDockWidgetArea, chartDock_);
  unseenPanel_ = new UnseenPanel(dockHost_);
  dockHost_->addDockWidget(Qt::RightDockWidgetArea, unseenPanel_);
  unseenPanel_->hide();
  statsDock_ = new StatsDock(dockHost_);
  dockHost_->addDockWidget(Qt::RightDockWidgetArea, statsDock_);
  statsDock_->hide();
  efficiencyDock_ = new EfficiencyDock(dockHost_);
  dockHost_->addDockWidget(Qt::RightDockWidgetArea, efficiencyDock_);
  efficiencyDock_->hide();
  // Qt Charts takes tens of ms to start: a chart shown at start-up is made shortly after
  // the table's first frame is on screen, not before it.
  connect(chartDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (!visible) return;
    if (firstFrameShown_ || lumooglPanelControl1 == nullptr) {
      scoreChart();
      return;
    }
    connect(
        lumooglPanelControl1, &QOpenGLWidget::frameSwapped, this,
        [this] {
          QTimer::singleShot(kChartDelayMs, this, [this] {
            if (chartDock_->isVisible()) scoreChart();
          });
        },
        Qt::SingleShotConnection);
  });
}

int MyForm::tableTop() const {
  const int menu = menuBar_ != nullptr ? menuBar_->sizeHint().height() : 0;
  return menu + banner_.height(width());
}

void MyForm::bannerResized(int change) {
  // The window grows or shrinks by what the banner takes, so the table keeps its size.
  if (!isFullScreen() && !isMaximized()) resize(width(), height() + change);
  placeAll();
}

QRect MyForm::tableArea() const {
  if (dockHost_ == nullptr || tableArea_ == nullptr) {
    return QRect(0, tableTop(), width(), std::max(0, height() - tableTop()));
  }
  return QRect(dockHost_->geometry().topLeft() + documentArea_->geometry().topLeft() + tableArea_->geometry().topLeft(),
               tableArea_->size());
}

QRect MyForm::tableRect() const {
  const QRect panel = lumooglPanelControl1->geometry();
  if (!lumooglPanelControl1->keepProportions()) return panel;
  return QRect(panel.topLeft() + GlPanel::proportionalRect(panel.size()).topLeft(),
               GlPanel::proportionalRect(panel.size()).size());
}

void MyForm::placeAll() {
  if (placing_) return;
  placing_ = true;
  const int menu = menuBar_ != nullptr ? menuBar_->sizeHint().height() : 0;
  if (menuBar_ != nullptr) menuBar_->setGeometry(0, 0, width(), menu);
  const int top = tableTop();
  banner_.place(menu, width());
  // The docks lie around the table's area; lay them out now, shown or not, so that
  // the table's area is known below.
  dockHost_->setGeometry(0, top, width(), std::max(0, height() - top));
  dockHost_->layout()->setGeometry(dockHost_->rect());
  // The timeline's strip below the table's area.
  const int strip = Timeline::stripHeight();
  tableArea_->setGeometry(0, 0, documentArea_->width(), std::max(0, documentArea_->height() - strip));
  timeline_->setGeometry(0, tableArea_->height(), documentArea_->width(), strip);
  const QSize least = dockHost_->minimumSizeHint().expandedTo(QSize(kMinTableWidth, kMinTableHeight));
  setMinimumSize(least.width(), top + least.height());
  lumooglPanelControl1->setGeometry(tableArea());
  layout_.placeAll(tableArea(), tableRect());
  if (resultBanner_ != nullptr) resultBanner_->placeIn(tableRect());
  if (waitsView_ != nullptr) waitsView_->placeIn(tableRect().translated(-lumooglPanelControl1->pos()));
  placeStandings();
  if (openPrompt_ != nullptr) {
    openPrompt_->resize(openPrompt_->sizeHint());
    openPrompt_->move(tableRect().center() - QPoint(openPrompt_->width() / 2, openPrompt_->height() / 2));
  }
  placing_ = false;
  // The button grows with its text: the interval box keeps to its left.
  const int gap = fromDesign(6);
  if (numericUpDown1->geometry().right() + gap >= button1->x()) {
    numericUpDown1->move(button1->x() - gap - numericUpDown1->width(), numericUpDown1->y());
  }
}

void MyForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAll();
}

void MyForm::widenPositionBoxes() {
  // Wide enough for five digits (a long log holds tens of thousands of hands), whatever
  // the range the box has now.
  QSpinBox probe;
  probe.setFont(numericUpDown2->font());
  probe.setRange(0, 99999);
  layout_.widen({numericUpDown2, numericUpDown3}, {label8, label9, label10}, probe.sizeHint().width());
}

void MyForm::timer1_Tick() { playback_->tick(); }

void MyForm::showEnd() {
  // The log is used up (playback has stopped): the final table stays.
  label6->setText(QString());
  label1->setText("End");
  if (recordStatus_) recordStatus_->showRecord(engine());
  timeline_->showPosition(engine());
  placeAll();
  showResults();
  repaintTable();
}

void MyForm::button1_Click() { playback_->toggle(); }

void MyForm::showPlaying(bool playing) {
  button1->setText(playing ? "Pause" : "Start");
  numericUpDown2->setEnabled(!playing);
  numericUpDown3->setEnabled(!playing);
  placeAll();
}

void MyForm::numericUpDown1_ValueChanged() { playback_->setInterval(numericUpDown1->value()); }

void MyForm::NumericUpDown2_ValueChanged() {
  // While playing, and after a step, the box only follows the replay.
  if (playback_->playing() || following_ || playback_->empty()) return;
  const int hand = numericUpDown2->value() - 1;  // the box counts hands from 1
  if (hand >= 0 && static_cast<std::uint32_t>(hand) < engine().roundCount) {
    playback_->jumpToHand(static_cast<std::uint32_t>(hand));
  }
  numericUpDown3->setMaximum(toBoxInt(engine().turnCount));
  update();
  repaintTable();
}

void MyForm::NumericUpDown3_ValueChanged() {
  if (playback_->playing() || following_ || playback_->empty()) return;
  const int turn = numericUpDown3->value();
  if (turn == prev_) return;
  playback_->jumpToTurn(static_cast<std::uint32_t>(std::max(turn, 0)));
  update();
  repaintTable();
  // The refresh may have moved the box (and jumped again); remember where it ended.
  prev_ = numericUpDown3->value();
}

void MyForm::repaintTable() {
  // The layouts the step's new texts ask for are laid out first, so that what they move
  // is painted in this frame too rather than in a second one. A layout laid out asks its
  // parent's in turn, delivered in the next round: a few rounds reach the window. A
  // widget shown (the result banner, the standings) asks for its paint by a posted
  // event too: taken now, it is painted in this frame.
  for (int round = 0; round < 4; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  lumooglPanelControl1->repaint();
}

void MyForm::showPosition() {
  following_ = true;
  update();
  following_ = false;
  // After a jump the list shows the current hand, wherever it was scrolled to.
  handList_->revealCurrent();
  // A turn chosen in the box next is a jump from here.
  prev_ = numericUpDown3->value();
  repaintTable();
}

bool MyForm::goToLine(std::uint64_t line) {
  switch (playback_->goToLine(line)) {
    case Playback::LineJump::kDone: return true;
    case Playback::LineJump::kInNoHand:
      showNotice(tr("Line %1 of %2 is in no hand.")
                     .arg(line)
                     .arg(QString::fromStdString(text::printable(engine().fileName()))));
      return false;
    case Playback::LineJump::kNoLog: break;
  }
  return false;
}

void MyForm::showNotice(const QString& message) {
  if (noticeBox_ == nullptr) {
    noticeBox_ = new QMessageBox(QMessageBox::Information, "MahJong", QString(), QMessageBox::Ok, this);
    noticeBox_->setObjectName("notice");
  }
  noticeBox_->setText(message);
  noticeBox_->show();
}

void MyForm::resetControls() {
  const std::array<QLabel*, 6> labels = {label1, label2, label3, label4, label5, label6};
  for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setText(QString::fromUtf8(kInitialLabels[i]));
  if (viewOptions_) viewOptions_->seatTextsSet();
  if (recordStatus_) recordStatus_->showRecord(engine());
  following_ = true;
  numericUpDown2->setMaximum(std::max(1, toBoxInt(engine().roundCount)));
  numericUpDown2->setValue(1);
  numericUpDown2->setMaximum(toBoxInt(engine().roundCount));
  numericUpDown3->setMaximum(kInitialTurnMaximum);
  numericUpDown3->setValue(1);
  following_ = false;
  prev_ = 0;
  playback_->leaveEnd();
  refreshAnalysis(waitsView_, unseenPanel_, engine());
  refreshEfficiency();
  placeAll();
}

void MyForm::takeInNewHands() {
  if (handList_ == nullptr || logFeed_ == nullptr) return;
  const std::uint32_t hands = engine().roundCount;
  if (hands > 0 && numericUpDown2->maximum() < toBoxInt(hands)) {
    // The hand box's range grows; its value stays.
    const bool was = following_;
    following_ = true;
    numericUpDown2->setMaximum(toBoxInt(hands));
    numericUpDown2->setMinimum(1);
    following_ = was;
  }
  if (!results::readMoreResults(engine().logs, results_)) return;
  handList_->addEntries(results_);
  updateStatistics();
  // The chart and the standings take in the new hands only. While the log is indexed in
  // slices, the chart is redrawn each time its hands have doubled, and once it is caught up.
  standings_->addEntries(results_);
  if (!logFeed_->indexing()) {
    if (scoreChart_ != nullptr) scoreChart_->addEntries(results_);
  } else if (scoreChart_ != nullptr && static_cast<std::size_t>(scoreChart_->handCount()) * 2 <= results_.size()) {
    scoreChart_->addEntries(results_);
  }
  if (scoreChart_ != nullptr) scoreChart_->setShown(chartedHands());
  // Waiting at the end of a followed log, the new hand is where playback goes on.
  if (engine().usedUp() || playback_->atEnd()) showResults();
}

void MyForm::loadSettings() {
  QSettings settings;
  const WindowSettings kept = readWindowSettings(settings);
  restoreOnAScreen(*this, kept.geometry);
  if (kept.interval) {
    numericUpDown1->setValue(std::clamp(*kept.interval, Playback::kMinInterval, Playback::kMaxInterval));
  }
  recent_.setFiles(kept.recent);
  recent_.setLastFolder(kept.lastFolder);
  if (QAction* keep = action("actionKeepProportions")) keep->setChecked(kept.keepProportions);
  if (!kept.docks.isEmpty()) dockHost_->restoreState(kept.docks);
  action("actionShowAllResults")->setChecked(kept.showAllResults);
  action("actionShowWaits")->setChecked(kept.showWaits);
  if (viewOptions_) viewOptions_->load(settings);
  placeAll();
}

void MyForm::saveSettings() const {
  QSettings settings;
  WindowSettings kept;
  kept.geometry = saveGeometry();
  kept.docks = dockHost_->saveState();
  kept.interval = numericUpDown1->value();
  kept.recent = recent_.files();
  kept.lastFolder = recent_.lastFolder();
  if (QAction* keep = action("actionKeepProportions")) kept.keepProportions = keep->isChecked();
  kept.showAllResults = action("actionShowAllResults")->isChecked();
  kept.showWaits = action("actionShowWaits")->isChecked();
  writeWindowSettings(settings, kept);
  if (viewOptions_) viewOptions_->save(settings);
  settings.sync();
}

void MyForm::closeEvent(QCloseEvent* event) {
  if (options_.useSettings) saveSettings();
  QWidget::closeEvent(event);
}

bool MyForm::eventFilter(QObject* watched, QEvent* event) {
  // A dock shown, hidden, moved or resized changes the table's area.
  if ((watched == tableArea_ || watched == documentArea_) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    placeAll();
    return false;
  }
  // The wheel over the table steps: towards you forward, away back.
  const bool onTable = watched == lumooglPanelControl1 || watched == label1 || watched == label2 ||
                       watched == label3 || watched == label4 || watched == label5 || watched == label6;
  if (onTable && event->type() == QEvent::Wheel) {
    wheelSteps_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
    // A notch of a wheel is 120; a touchpad sends less at a time.
    while (wheelSteps_ <= -120) {
      wheelSteps_ += 120;
      stepForward();
    }
    while (wheelSteps_ >= 120) {
      wheelSteps_ -= 120;
      stepBack();
    }
    event->accept();
    return true;
  }
  // A box (or its text field) takes the window's keys only while a number is being
  // typed into it; its Up and Down keys stay its own.
  if (event->type() == QEvent::ShortcutOverride) {
    QWidget* widget = qobject_cast<QWidget*>(watched);
    QAbstractSpinBox* box = qobject_cast<QAbstractSpinBox*>(widget);
    if (box == nullptr && widget != nullptr) box = qobject_cast<QAbstractSpinBox*>(widget->parentWidget());
    auto* key = static_cast<QKeyEvent*>(event);
    if (box != nullptr && !box->property("typing").toBool() && key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) {
      event->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MyForm::writeBox(QSpinBox* box, std::int64_t value) {
  if (value < box->minimum() || value > box->maximum()) return;
  box->setValue(static_cast<int>(value));
}

int MyForm::turnBoxMaximum() const {
  // The turns of the current hand: 1 to its last turn group.
  const std::uint32_t groups = engine().logs.turnGroupCount(engine().currRound);
  return std::max(1, toBoxInt(groups) - 1);
}

void MyForm::update() {
  // Playing on reads a followed or partly indexed log further by itself.
  takeInNewHands();
  if (recordStatus_ != nullptr && !waitingText_.isEmpty() && recordStatus_->currentMessage() == waitingText_) {
    recordStatus_->clearMessage();
  }
  const StatusTexts texts = statusTexts(engine());
  const std::array<QLabel*, 6> labels = {label1, label2, label3, label4, label5, label6};
  for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setText(QString::fromStdString(texts.labels[i]));
  if (viewOptions_) viewOptions_->seatTextsSet();
  if (recordStatus_) recordStatus_->showRecord(engine());
  placeAll();

  // Past the log's end (a jump can read that far) there is no hand or turn to show:
  // the boxes keep the last position they showed. A value outside a box's range is
  // never written, so it cannot be clamped into a jump nobody asked for.
  if (engine().currRound < engine().roundCount) writeBox(numericUpDown2, static_cast<std::int64_t>(texts.hand));
  // The write may have jumped (paused, a changed value): the turn is read afresh.
  if (engine().currRound < engine().roundCount) {
    const int maximum = turnBoxMaximum();
    if (maximum > numericUpDown3->maximum()) numericUpDown3->setMaximum(maximum);
    writeBox(numericUpDown3, statusTexts(engine()).turn);
    if (maximum < numericUpDown3->maximum()) numericUpDown3->setMaximum(maximum);
  }
  showResults();
  refreshAnalysis(waitsView_, unseenPanel_, engine());
  timeline_->showPosition(engine());
  refreshEfficiency();
  lumooglPanelControl1->update();
}

void MyForm::writeStatusLabels(bool atEnd) {
  const StatusTexts texts = statusTexts(engine());
  const std::array<QLabel*, 6> labels = {label1, label2, label3, label4, label5, label6};
  for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setText(QString::fromStdString(texts.labels[i]));
  if (viewOptions_) viewOptions_->seatTextsSet();
  if (atEnd) {
    label6->setText(QString());
    label1->setText("End");
  }
  placeAll();
}

std::vector<QWidget*> MyForm::tableOverlays() const {
  return {label1, label2, label3, label4, label5, label6, resultBanner_};
}

void MyForm::glInit() { beginFrame(currentCanvas()); }

void MyForm::lumooglPanelControl1_Paint() {
  // Runs inside the panel's paintGL: its context and its OpenGL canvas are current.
  glInit();
  TextureApp::initTextures();
  if (viewOptions_) {
    viewOptions_->drawTable(engine());
  } else {
    drawTable(engine(), TableView{}, CueFacts{}, TextureApp::pictures());
  }
  if (!picturesChecked_) {
    picturesChecked_ = true;
    // The pictures are loaded now: a position asked for can be replayed.
    if (options_.hand != 0 || options_.line != 0) {
      QMetaObject::invokeMethod(this, [this] { applyStartPosition(); }, Qt::QueuedConnection);
    }
    // The banner resizes the window: show it after the paint, not inside it.
    const std::vector<std::string> missing = TextureApp::missingPictureNames();
    if (!missing.empty()) {
      QMetaObject::invokeMethod(this, [this, missing] { showMissingPictures(missing); }, Qt::QueuedConnection);
    }
  }
}
