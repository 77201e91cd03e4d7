#include "window/my_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDataStream>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QFontInfo>
#include <QScreen>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextDocument>
#include <QMetaObject>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <istream>
#include <locale>
#include <limits>
#include <ostream>

#include "window/gl_panel.h"
#include "window/audit_marks.h"
#include "cli/check.h"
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
#include "replay/hand_setup.h"
#include "replay/subject.h"
#include "tiles/text.h"

namespace {

// The client size the layout was designed for, in design pixels.
constexpr int kDesignWidth = 876;
constexpr int kDesignHeight = 844;

constexpr double kMinInterval = 0.1;   // seconds
constexpr double kMaxInterval = 10.0;  // seconds
constexpr int kInitialTurnMaximum = 100;
// The smallest table area, in logical pixels, at which no control overlaps another.
constexpr int kMinTableWidth = 560;
constexpr int kMinTableHeight = 420;

#ifndef MAHJONG_VERSION
#define MAHJONG_VERSION "unknown"
#endif

// The seat labels keep to the strip between their seat's hand and the table's edge: the
// hands lie from 8 to 15 units in from each edge of the 100-unit view, so the strip is
// this many units deep. A label is moved into it, and its font made smaller when its
// text does not fit.
constexpr double kSeatStripUnits = 8.0;
// The room kept between a label and the tiles or the table's edge, in logical pixels.
constexpr int kSeatStripMargin = 1;

// The texts the labels show before the first step.
const char* const kInitialLabels[6] = {"東風東", "p0 $: 0", "$:0", "p2 $: 0", "$:0", "餘 64"};

// The problem banner: dark red on pale red.
const QColor kBannerBackground(0xF8, 0xD7, 0xDA);
const QColor kBannerText(0x72, 0x1C, 0x24);

// The banner's line for a log read to its end without a complete hand, in the words
// --render uses; nothing while the log may still grow (followed) or is not read through.
std::string noHandLine(const Subject& subject) {
  // One hand that seats the table is enough; a log still being read may hold one later.
  if (subject.roundCount != 0 && holdsAHand(subject.logs)) return {};
  if (!subject.loadProblem().empty() || !subject.logComplete() || subject.indexing() == Subject::Indexing::kFollow ||
      subject.logs.following()) {
    return {};
  }
  const std::string first = firstCheckFinding(subject.fileName());
  return "mahjong-replay: " + subject.fileName() + " holds no hand: there is nothing to replay" +
         (first.empty() ? std::string() : " (--check: " + first + ")");
}

// Latin text in the designed faces (or their metric twins), Chinese in a CJK face.
const QStringList kCalibri = {"Calibri", "Carlito", "WenQuanYi Micro Hei", "Noto Sans CJK TC"};
const QStringList kCambria = {"Cambria", "Caladea", "WenQuanYi Micro Hei", "Noto Sans CJK TC"};

QFont designFont(const QStringList& families, double points, bool bold = false) {
  QFont font;
  font.setFamilies(families);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QRect designRect(int x, int y, int width, int height) {
  const int left = fromDesign(x);
  const int top = fromDesign(y);
  return QRect(left, top, fromDesign(x + width) - left, fromDesign(y + height) - top);
}

int toBoxInt(std::uint64_t value) {
  return static_cast<int>(std::min<std::uint64_t>(value, std::numeric_limits<int>::max()));
}

// The step interval in ms for the interval box's value in seconds. A double box drifts
// after arrow steps (1.0 can read 0.99999999999999989), so round, never truncate.
int intervalMs(double seconds) {
  const double clamped = std::clamp(seconds, kMinInterval, kMaxInterval);
  return static_cast<int>(std::lround(clamped * 1000.0));
}

}  // namespace

std::optional<std::string> askFileName(std::istream& in, std::ostream& out) {
  out << "Enter file name: " << std::flush;
  // As `in >> word` reads, but a byte at a time, so that an endless line is refused
  // once it passes the cap instead of filling memory.
  std::string word;
  const std::istream::sentry ready(in);  // skips the leading whitespace
  if (ready) {
    const auto& ctype = std::use_facet<std::ctype<char>>(in.getloc());
    for (;;) {
      const int next = in.peek();
      if (next == std::istream::traits_type::eof()) break;
      if (ctype.is(std::ctype_base::space, std::istream::traits_type::to_char_type(next))) break;
      if (word.size() == kMaxTypedFileName) return std::nullopt;
      word.push_back(std::istream::traits_type::to_char_type(in.get()));
    }
  }
  if (word.empty()) return "test2.csv";
  return word;
}

int fromDesign(int designPixels) { return static_cast<int>(std::lround(designPixels * 2.0 / 3.0)); }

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

QIcon windowIcon32() {
  // One dot tile: an ivory face with a green back, a red dot in a blue ring.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2E, 0x6B, 0x3A));
  painter.drawRoundedRect(QRectF(6, 2, 22, 29), 4, 4);
  painter.setBrush(QColor(0xF5, 0xF0, 0xDC));
  painter.setPen(QPen(QColor(0x8A, 0x80, 0x66), 1));
  painter.drawRoundedRect(QRectF(4.5, 1.5, 21, 27), 4, 4);
  painter.setPen(QPen(QColor(0x1F, 0x4E, 0x9C), 2.5));
  painter.setBrush(QColor(0xC8, 0x1E, 0x1E));
  painter.drawEllipse(QPointF(15, 15), 7, 7);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xF5, 0xF0, 0xDC));
  painter.drawEllipse(QPointF(15, 15), 2, 2);
  painter.end();
  return QIcon(pixmap);
}

Subject& MyForm::engine() { return *morvane::morvane; }

MyForm::MyForm(Subject& subject, const FormOptions& options, QWidget* parent)
    : QWidget(parent), options_(options) {
  morvane::morvane = &subject;
  InitializeComponent();
  numericUpDown1->setValue(1.0);
  if (options_.useSettings) loadSettings();
  // The pictures' folder is known before the first paint loads them.
  tilesMenu_->start(QFile::decodeName(options_.tiles.c_str()));
  timer1->setInterval(intervalMs(numericUpDown1->value()));
  // The replay starts playing; the position boxes work only while paused.
  numericUpDown2->setEnabled(false);
  numericUpDown3->setEnabled(false);
  numericUpDown2->setMaximum(toBoxInt(engine().roundCount));
  updateTitle();
  if (!engine().fileName().empty() && engine().loadProblem().empty()) {
    rememberRecent(QString::fromStdString(engine().fileName()));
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
  placements_.push_back({label, design, anchor, true, false, false, font});
  return label;
}

void MyForm::InitializeComponent() {
  setObjectName("MyForm");
  setWindowTitle("MahJong");
  setWindowIcon(windowIcon32());
  setFont(designFont(kCalibri, 9));

  createDocks();
  lumooglPanelControl1 = new GlPanel(this);
  lumooglPanelControl1->setObjectName("lumooglPanelControl1");
  connect(lumooglPanelControl1, &GlPanel::paint, this, &MyForm::lumooglPanelControl1_Paint);
  lumooglPanelControl1->installEventFilter(this);
  connect(lumooglPanelControl1, &QOpenGLWidget::frameSwapped, this, [this] { firstFrameShown_ = true; },
          Qt::SingleShotConnection);

  timer1 = new QTimer(this);
  timer1->setObjectName("timer1");
  timer1->setInterval(1000);
  connect(timer1, &QTimer::timeout, this, &MyForm::timer1_Tick);

  const QFont heading = designFont(kCalibri, 14.25);
  const QFont seatCambria = designFont(kCambria, 10);
  const QFont seatCalibri = designFont(kCalibri, 10);

  label1 = makeLabel(QString::fromUtf8("東風東"), heading, designRect(3, 52, 105, 36), kTop | kLeft);
  label2 = makeLabel("p0 $: 0", seatCambria, designRect(400, 788, 66, 23), kBottom);
  label3 = makeLabel("$:0", seatCalibri, designRect(807, 375, 35, 24), kRight);
  label4 = makeLabel("p2 $: 0", seatCambria, designRect(400, 10, 66, 23), kTop);
  label5 = makeLabel("$:0", seatCalibri, designRect(8, 375, 35, 24), kLeft);
  for (QLabel* seat : {label2, label3, label4, label5}) seat->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  label3->setLayoutDirection(Qt::LeftToRight);

  button1 = new QPushButton("Pause", this);
  button1->setObjectName("button1");
  button1->setProperty(kFixedTextProperty, true);
  button1->setFont(designFont(kCalibri, 11, true));
  {
    QPalette palette = button1->palette();
    palette.setColor(QPalette::ButtonText, QColor(0x80, 0x00, 0x00));  // maroon
    button1->setPalette(palette);
  }
  placements_.push_back({button1, designRect(786, 0, 90, 37), kTop | kRight, true, false, false, button1->font()});
  connect(button1, &QPushButton::clicked, this, &MyForm::button1_Click);

  label6 = makeLabel(QString::fromUtf8("餘 64"), designFont(kCalibri, 12, true), designRect(9, 102, 67, 29),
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
  numericUpDown1->setRange(kMinInterval, kMaxInterval);
  numericUpDown1->setValue(1.0);
  numericUpDown1->setSuffix(tr(" s"));
  numericUpDown1->setToolTip(tr("Seconds between steps while playing, 0.1 to 10 (+ faster, - slower)"));
  placements_.push_back({numericUpDown1, designRect(680, 2, 100, 29), kTop | kRight, false, false, false, {}});
  connect(numericUpDown1, &QDoubleSpinBox::valueChanged, this, &MyForm::numericUpDown1_ValueChanged);

  const QFont boxFont = designFont(kCalibri, 9.75, true);
  numericUpDown2 = new QSpinBox(this);
  numericUpDown2->setObjectName("numericUpDown2");
  numericUpDown2->setFont(boxFont);
  numericUpDown2->setRange(1, 100);
  numericUpDown2->setValue(1);
  placements_.push_back({numericUpDown2, designRect(46, 0, 58, 31), kTop | kLeft, false, false, false, {}});
  connect(numericUpDown2, &QSpinBox::valueChanged, this, &MyForm::NumericUpDown2_ValueChanged);

  label7 = makeLabel(QString::fromUtf8("第"), heading, designRect(0, 0, 45, 36), kTop | kLeft | kRight);
  placements_.back().dockTop = true;
  label8 = makeLabel(QString::fromUtf8("局"), heading, designRect(106, 0, 45, 36), kTop | kLeft);
  label9 = makeLabel(QString::fromUtf8("第"), heading, designRect(154, 0, 45, 36), kTop | kLeft);

  numericUpDown3 = new QSpinBox(this);
  numericUpDown3->setObjectName("numericUpDown3");
  numericUpDown3->setFont(boxFont);
  numericUpDown3->setRange(1, kInitialTurnMaximum);
  numericUpDown3->setValue(1);
  placements_.push_back({numericUpDown3, designRect(201, 0, 58, 31), kTop | kLeft, false, false, false, {}});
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
    for (Placement& placement : placements_) {
      if (placement.control == status) placement.onTable = true;
    }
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

void MyForm::showProblem(const std::string& line) {
  std::cerr << line << '\n' << std::flush;
  reported_ = true;
  logLines_.push_back(QString::fromStdString(line));
  setBannerText();
}

void MyForm::showNoHand() {
  if (noLog_) return;
  const QString line = QString::fromStdString(noHandLine(engine()));
  if (line.isEmpty()) return;
  if (!logLines_.contains(line)) showProblem(line.toStdString());
  setNoLog(true);
}

void MyForm::setNoLog(bool none) {
  noLog_ = none;
  if (!none) {
    if (openPrompt_ != nullptr) openPrompt_->hide();
    updateTitle();
    return;
  }
  pauseForStep();
  ended_ = false;
  // No results of a file that is no log: no rows, no chart, no standings of zeros.
  results_.clear();
  handList_->setEntries({});
  if (scoreChart_ != nullptr) scoreChart_->setEntries({});
  standings_->hide();
  resultBanner_->hide();
  for (QLabel* label : {label1, label2, label3, label4, label5, label6}) label->setText(QString());
  if (viewOptions_) viewOptions_->seatTextsSet();
  if (openPrompt_ == nullptr) {
    openPrompt_ = new QPushButton(tr("Open a log..."), this);
    openPrompt_->setObjectName("openPrompt");
    openPrompt_->setToolTip(tr("Open a game log (Ctrl+O)"));
    connect(openPrompt_, &QPushButton::clicked, this, [this] { openWithDialog(); });
  }
  openPrompt_->show();
  openPrompt_->raise();
  if (banner_ != nullptr) banner_->raise();  // the banner stays in front of everything
  updateTitle();
  placeAll();
  lumooglPanelControl1->update();
}

void MyForm::setBannerText() {
  const int before = bannerHeight();
  const QStringList lines = logLines_ + pictureLines_;
  if (lines.isEmpty()) {
    if (banner_ == nullptr) return;
    delete banner_;
    banner_ = nullptr;
  } else {
    if (banner_ == nullptr) {
      banner_ = new QLabel(this);
      banner_->setObjectName("banner");
      banner_->setTextFormat(Qt::PlainText);  // file names are shown as they are
      banner_->setWordWrap(true);
      banner_->setMargin(fromDesign(6));
      banner_->setFocusPolicy(Qt::NoFocus);
      banner_->setAutoFillBackground(true);
      QPalette palette = banner_->palette();
      palette.setColor(QPalette::Window, kBannerBackground);
      palette.setColor(QPalette::WindowText, kBannerText);
      banner_->setPalette(palette);
    }
    banner_->setText(lines.join('\n'));
    banner_->raise();
    banner_->show();
  }
  // The window grows or shrinks by what the banner takes, so the table keeps its size.
  const int change = bannerHeight() - before;
  if (!isFullScreen() && !isMaximized()) resize(width(), height() + change);
  placeAll();
}

void MyForm::showMissingPictures(const std::vector<std::string>& names) {
  if (names.empty()) return;
  const std::string first = names.front();
  const std::string line =
      names.size() == 1 ? "mahjong-replay: 1 picture could not be loaded (" + first + "); the table shows it blank"
                        : "mahjong-replay: " + std::to_string(names.size()) + " pictures could not be loaded (first: " +
                              first + "); the table shows blank tiles";
  std::cerr << line << '\n' << std::flush;
  reported_ = true;
  pictureLines_.push_back(QString::fromStdString(line));
  setBannerText();
}

int MyForm::bannerHeight() const {
  if (banner_ == nullptr) return 0;
  return std::max(banner_->heightForWidth(width()), banner_->minimumSizeHint().height());
}

int MyForm::tableTop() const {
  const int menu = menuBar_ != nullptr ? menuBar_->sizeHint().height() : 0;
  return menu + bannerHeight();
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

double MyForm::tableScale() const {
  const QRect table = tableRect();
  const double scale = std::min(static_cast<double>(table.width()) / fromDesign(kDesignWidth),
                                static_cast<double>(table.height()) / fromDesign(kDesignHeight));
  // The design size itself keeps the design fonts exactly.
  return std::abs(scale - 1.0) < 0.002 ? 1.0 : std::max(scale, 0.1);
}

void MyForm::place(const Placement& placement) {
  QWidget* control = placement.control;
  QRect design = placement.design;
  // The status labels keep to the table; the top row to the window below the banner.
  const QRect area = placement.onTable ? tableRect() : tableArea();
  const double scale = placement.onTable ? tableScale() : 1.0;
  if (placement.onTable) {
    QFont font = placement.font;
    font.setPointSizeF(placement.font.pointSizeF() * scale);
    // A seat label's font is set once its text is known to fit (fitSeatLabel).
    if (control->font() != font && seatLabelEdge(control) < 0) control->setFont(font);
    design = QRect(static_cast<int>(std::lround(design.x() * scale)), static_cast<int>(std::lround(design.y() * scale)),
                   static_cast<int>(std::lround(design.width() * scale)),
                   static_cast<int>(std::lround(design.height() * scale)));
  }
  const int designWidth = static_cast<int>(std::lround(fromDesign(kDesignWidth) * scale));
  const int designHeight = static_cast<int>(std::lround(fromDesign(kDesignHeight) * scale));
  const int dx = area.width() - designWidth;
  const int dy = area.height() - designHeight;

  QSize size = design.size();
  if (placement.autoSize) {
    const QSize hint = control->sizeHint();
    // Labels fit their text; the button only grows.
    size = qobject_cast<QLabel*>(control) ? hint : size.expandedTo(hint);
  }
  const int edge = seatLabelEdge(control);
  if (edge >= 0) size = fitSeatLabel(static_cast<QLabel*>(control), edge, placement.font.pointSizeF() * scale, area);
  if (placement.dockTop) {
    control->setGeometry(area.left(), area.top(), area.width(), size.height());
    return;
  }

  // Along each axis: held by both edges, stretch; by one, keep the distance to it and
  // grow away from it; by none, move by half of the change of size.
  int left = design.left();
  const bool toLeft = placement.anchor & kLeft;
  const bool toRight = placement.anchor & kRight;
  if (toLeft && toRight) {
    size.setWidth(design.width() + dx);
  } else if (toRight) {
    left = design.left() + design.width() + dx - size.width();
  } else if (!toLeft) {
    left += dx / 2;
  }
  int top = design.top();
  const bool toTop = placement.anchor & kTop;
  const bool toBottom = placement.anchor & kBottom;
  if (toTop && toBottom) {
    size.setHeight(design.height() + dy);
  } else if (toBottom) {
    top = design.top() + design.height() + dy - size.height();
  } else if (!toTop) {
    top += dy / 2;
  }
  QRect placed(QPoint(area.left() + left, area.top() + top), size);
  if (edge >= 0) placed = seatStrip(area, edge, placed);
  control->setGeometry(placed);
}

int MyForm::seatLabelEdge(const QWidget* control) const {
  const std::array<const QWidget*, 4> seats = {label2, label3, label4, label5};
  for (std::size_t edge = 0; edge < seats.size(); ++edge) {
    if (control == seats[edge]) return static_cast<int>(edge);
  }
  return -1;
}

// The room of a seat label at `edge` (0 bottom, 1 right, 2 top, 3 left) of `table`,
// between the seat's hand and the edge.
static QRect seatStripOf(const QRect& table, int edge) {
  const int deepX = static_cast<int>(std::floor(table.width() * kSeatStripUnits / 100.0)) - 2 * kSeatStripMargin;
  const int deepY = static_cast<int>(std::floor(table.height() * kSeatStripUnits / 100.0)) - 2 * kSeatStripMargin;
  const QRect inner = table.adjusted(kSeatStripMargin, kSeatStripMargin, -kSeatStripMargin, -kSeatStripMargin);
  switch (edge) {
    case 0: return QRect(inner.left(), inner.bottom() - deepY + 1, inner.width(), deepY);
    case 1: return QRect(inner.right() - deepX + 1, inner.top(), deepX, inner.height());
    case 2: return QRect(inner.left(), inner.top(), inner.width(), deepY);
    default: return QRect(inner.left(), inner.top(), deepX, inner.height());
  }
}

// What a plain-text label with no frame takes for its text in `font`, as its size hint.
static QSize labelTextSize(const QLabel* label, const QFont& font) {
  const QRect text = QFontMetrics(font).boundingRect(QRect(0, 0, 8000, 8000), static_cast<int>(label->alignment()),
                                                     label->text());
  const QMargins margins = label->contentsMargins();
  return text.size() + QSize(margins.left() + margins.right() + 2 * label->margin(),
                             margins.top() + margins.bottom() + 2 * label->margin());
}

QSize MyForm::fitSeatLabel(QLabel* label, int edge, double points, const QRect& table) {
  const QSize room = seatStripOf(table, edge).size();
  QFont font = label->font();
  // From the table's font size down, until the text fits its strip.
  double size = points;
  for (int tries = 0; tries < 12; ++tries) {
    font.setPointSizeF(size);
    const QSize text = labelTextSize(label, font);
    if ((text.width() <= room.width() && text.height() <= room.height()) || size <= 4) break;
    const double ratio = std::min(static_cast<double>(room.width()) / text.width(),
                                  static_cast<double>(room.height()) / text.height());
    size = std::max(4.0, size * std::min(0.95, ratio));
  }
  if (label->font() != font) label->setFont(font);
  return label->sizeHint();
}

QRect MyForm::seatStrip(const QRect& table, int edge, const QRect& placed) {
  const QRect strip = seatStripOf(table, edge);
  // Along its edge where the design puts it; across, held to the strip's outer side, so
  // that it still grows away from its edge and never into the hand.
  int left = std::clamp(placed.left(), strip.left(), std::max(strip.left(), strip.right() + 1 - placed.width()));
  int top = std::clamp(placed.top(), strip.top(), std::max(strip.top(), strip.bottom() + 1 - placed.height()));
  switch (edge) {
    case 0: top = strip.bottom() + 1 - placed.height(); break;
    case 1: left = strip.right() + 1 - placed.width(); break;
    case 2: top = strip.top(); break;
    default: left = strip.left(); break;
  }
  return QRect(QPoint(left, top), placed.size());
}

void MyForm::placeAll() {
  if (placing_) return;
  placing_ = true;
  const int menu = menuBar_ != nullptr ? menuBar_->sizeHint().height() : 0;
  if (menuBar_ != nullptr) menuBar_->setGeometry(0, 0, width(), menu);
  const int top = tableTop();
  if (banner_ != nullptr) banner_->setGeometry(0, menu, width(), top - menu);
  if (reloadButton_ != nullptr) {
    reloadButton_->resize(reloadButton_->sizeHint());
    reloadButton_->move(banner_->width() - reloadButton_->width() - fromDesign(6), fromDesign(6));
  }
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
  for (const Placement& placement : placements_) place(placement);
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
  const int needed = probe.sizeHint().width();
  int shift = 0;
  for (Placement& placement : placements_) {
    if (placement.control == numericUpDown2 || placement.control == numericUpDown3) {
      placement.design.translate(shift, 0);
      const int extra = std::max(0, needed - placement.design.width());
      placement.design.setWidth(placement.design.width() + extra);
      shift += extra;
    } else if (placement.control == label8 || placement.control == label9 || placement.control == label10) {
      placement.design.translate(shift, 0);
    }
  }
}

void MyForm::timer1_Tick() {
  if (noLog_) {
    pauseForStep();
    return;
  }
  if (engine().run()) {
    update();
    return;
  }
  // Following, the end of what is written is not the end: the next tick looks again.
  if (engine().waitingForMore()) {
    showWaiting();
    return;
  }
  showEnd();
}

void MyForm::showEnd() {
  // The log is used up: the final table stays, and the window waits paused for a step
  // back, a jump or another log.
  ended_ = true;
  if (timer1->isActive()) button1_Click();
  label6->setText(QString());
  label1->setText("End");
  if (recordStatus_) recordStatus_->showRecord(engine());
  timeline_->showPosition(engine());
  placeAll();
  showResults();
  repaintTable();
}

void MyForm::button1_Click() {
  if (timer1->isActive()) {
    timer1->stop();
    button1->setText("Start");
    numericUpDown2->setEnabled(true);
    numericUpDown3->setEnabled(true);
  } else {
    // Nothing is left to play at the end, nor without a log.
    if (ended_ || noLog_) return;
    timer1->start();
    button1->setText("Pause");
    numericUpDown2->setEnabled(false);
    numericUpDown3->setEnabled(false);
  }
  placeAll();
}

void MyForm::numericUpDown1_ValueChanged() { timer1->setInterval(intervalMs(numericUpDown1->value())); }

void MyForm::NumericUpDown2_ValueChanged() {
  // While playing, and after a step, the box only follows the replay.
  if (timer1->isActive() || following_ || noLog_) return;
  const int hand = numericUpDown2->value() - 1;  // the box counts hands from 1
  if (hand >= 0 && static_cast<std::uint32_t>(hand) < engine().roundCount) {
    GlPanel::OutsidePaint drawing(*lumooglPanelControl1);
    engine().setRound(static_cast<std::uint32_t>(hand));
    ended_ = false;
  }
  numericUpDown3->setMaximum(toBoxInt(engine().turnCount));
  update();
  repaintTable();
}

void MyForm::NumericUpDown3_ValueChanged() {
  if (timer1->isActive() || following_ || noLog_) return;
  const int turn = numericUpDown3->value();
  if (turn == prev_) return;
  {
    // The jump draws between its steps; give it the panel's context.
    GlPanel::OutsidePaint drawing(*lumooglPanelControl1);
    // At the end the cursor is past the last hand: the turn is one of that hand's.
    if (engine().currRound >= engine().roundCount && engine().roundCount > 0) {
      engine().setRound(engine().roundCount - 1);
    }
    engine().setTurn(static_cast<std::uint32_t>(std::max(turn, 0)));
    ended_ = false;
  }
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

void MyForm::pauseForStep() {
  if (timer1->isActive()) button1_Click();
}

void MyForm::navigate(const std::function<void()>& move) {
  pauseForStep();
  if (noLog_) return;
  {
    GlPanel::OutsidePaint drawing(*lumooglPanelControl1);
    move();
  }
  ended_ = false;
  showPosition();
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

// The hand the position is in; at the end, the last one.
static std::uint32_t shownHand(const Subject& subject) {
  return subject.roundCount == 0 ? 0 : std::min(subject.currRound, subject.roundCount - 1);
}

void MyForm::stepForward() {
  pauseForStep();
  if (noLog_) return;
  bool stepped = false;
  {
    GlPanel::OutsidePaint drawing(*lumooglPanelControl1);
    stepped = engine().run();
  }
  if (!stepped) {
    if (engine().waitingForMore()) {
      showWaiting();
      return;
    }
    showEnd();
    return;
  }
  ended_ = false;
  showPosition();
}

void MyForm::stepBack() {
  navigate([this] { engine().stepBack(); });
}

void MyForm::turnForward() {
  if (noLog_) return;
  navigate([this] {
    if (engine().currRound >= engine().roundCount && engine().roundCount > 0) return;  // nothing after the end
    engine().turnForward();
  });
  if (engine().currRound >= engine().roundCount) showEnd();
}

void MyForm::turnBack() {
  navigate([this] {
    if (engine().currRound >= engine().roundCount && engine().roundCount > 0) {
      // From the end: the last turn of the last hand.
      engine().setRound(engine().roundCount - 1);
      engine().goToHandEnd();
      return;
    }
    engine().turnBack();
  });
}

void MyForm::nextHand() {
  if (noLog_) return;
  const std::uint32_t hand = shownHand(engine()) + 1;
  // A hand not indexed yet is read up to first.
  engine().ensureHand(hand);
  if (hand >= engine().roundCount) {
    pauseForStep();
    return;
  }
  navigate([this, hand] { engine().setRound(hand); });
}

void MyForm::previousHand() {
  const std::uint32_t hand = shownHand(engine());
  navigate([this, hand] {
    if (engine().roundCount == 0) return;
    engine().setRound(hand == 0 ? 0 : hand - 1);
  });
}

void MyForm::goToHandStart() {
  navigate([this] {
    if (engine().roundCount == 0) return;
    if (engine().currRound >= engine().roundCount) {
      engine().setRound(engine().roundCount - 1);
      return;
    }
    engine().goToHandStart();
  });
}

void MyForm::goToHandEnd() {
  navigate([this] {
    if (engine().roundCount == 0) return;
    if (engine().currRound >= engine().roundCount) engine().setRound(engine().roundCount - 1);
    engine().goToHandEnd();
  });
}

bool MyForm::goToLine(std::uint64_t line) {
  pauseForStep();
  if (noLog_) return false;
  bool found = false;
  {
    GlPanel::OutsidePaint drawing(*lumooglPanelControl1);
    found = engine().goToLine(line);
  }
  if (!found) {
    showNotice(tr("Line %1 of %2 is in no hand.")
                   .arg(line)
                   .arg(QString::fromStdString(text::printable(engine().fileName()))));
    return false;
  }
  ended_ = false;
  showPosition();
  return true;
}

QString MyForm::lineRangeText() const {
  // The lines the log's hands hold: from the first hand's first to the last one read.
  if (results_.empty()) return tr("Line of the log (as --check numbers it):");
  const std::uint64_t first = std::max<std::uint64_t>(1, results_.front().firstLine);
  const std::uint64_t last = std::max(first, results_.back().lastLine);
  if (logFeed_ != nullptr && logFeed_->indexing()) {
    return tr("Line of the log, %1 to %2 read so far (as --check numbers it):").arg(first).arg(last);
  }
  return tr("Line of the log, %1 to %2 (as --check numbers it):").arg(first).arg(last);
}

void MyForm::faster() { numericUpDown1->stepBy(-1); }
void MyForm::slower() { numericUpDown1->stepBy(1); }

void MyForm::showNotice(const QString& message) {
  if (noticeBox_ == nullptr) {
    noticeBox_ = new QMessageBox(QMessageBox::Information, "MahJong", QString(), QMessageBox::Ok, this);
    noticeBox_->setObjectName("notice");
  }
  noticeBox_->setText(message);
  noticeBox_->show();
}

void MyForm::refreshEfficiency() {
  if (efficiencyDock_ == nullptr) return;
  // With the other hands hidden, only the bottom seat's decisions are shown.
  int seat = -1;
  if (viewOptions_ != nullptr && viewOptions_->view().hideOtherHands) {
    seat = viewOptions_->view().bottomSeat >= 0 ? viewOptions_->view().bottomSeat : engine().seats[0];
  }
  efficiencyDock_->setSeat(seat);
  efficiencyDock_->refresh(engine());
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
  ended_ = false;
  refreshAnalysis(waitsView_, unseenPanel_, engine());
  refreshEfficiency();
  placeAll();
}

bool MyForm::openLog(const QString& fileName) {
  const std::string name = QFile::encodeName(fileName).toStdString();
  const GameLog::LoadResult result = engine().open(name);
  if (!result) {
    // The log shown stays; the banner says why the other could not be used.
    showProblem("mahjong-replay: " + text::printable(result.problem));
    return false;
  }
  logLines_.clear();
  delete reloadButton_;
  if (banner_ != nullptr) banner_->setContentsMargins(0, 0, 0, 0);
  setBannerText();
  options_.noLog = false;
  setNoLog(false);
  resetControls();
  loadResults();
  rememberRecent(fileName);
  lastFolder_ = QFileInfo(fileName).absolutePath();
  updateTitle();
  // Paused, the new log's first position shows at once; playing, it comes with the next tick.
  if (!timer1->isActive() && !noLog_) stepForward();
  lumooglPanelControl1->update();
  return true;
}

bool MyForm::reload() {
  if (engine().fileName().empty()) return false;
  const bool playing = timer1->isActive();
  pauseForStep();
  bool samePlace = false;
  GameLog::LoadResult result;
  {
    // Returning to the step replays the hand up to it.
    GlPanel::OutsidePaint drawing(*lumooglPanelControl1);
    result = engine().reload(samePlace);
  }
  if (!result) {
    // The log shown stays, and so does the offer to reload it.
    showProblem("mahjong-replay: " + text::printable(result.problem));
    if (playing) button1_Click();
    return false;
  }
  logLines_.clear();
  delete reloadButton_;
  if (banner_ != nullptr) banner_->setContentsMargins(0, 0, 0, 0);
  setBannerText();
  const bool started = engine().lastLineNumber() != 0;
  setNoLog(false);
  resetControls();
  loadResults();
  // Back at the step shown (or the nearest earlier one); a log not yet played starts over.
  if (started) showPosition();
  if (playing) button1_Click();
  lumooglPanelControl1->update();
  return true;
}

void MyForm::setFollow(bool on) {
  QAction* follow = action("actionFollow");
  if (follow != nullptr && follow->isChecked() != on) {
    follow->setChecked(on);  // comes back here through the entry's toggled signal
    return;
  }
  Subject& subject = engine();
  if (!on) {
    subject.setIndexing(Subject::Indexing::kOnDemand);
    // What is written so far is still read; then the log is over.
    if (subject.logs.following()) logFeed_->finishWhenRead();
    return;
  }
  subject.setIndexing(Subject::Indexing::kFollow);
  if (subject.logs.following() || subject.fileName().empty() || !subject.loadProblem().empty()) return;
  // A log read as a whole is read again, followed, at the same step.
  reload();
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
  // The chart takes in the new hands only; the standings read every hand. While the log
  // is indexed in slices, the chart is redrawn each time its hands have doubled, and both
  // once it is caught up.
  if (!logFeed_->indexing()) {
    if (scoreChart_ != nullptr) scoreChart_->addEntries(results_);
    standings_->showStandings(results_);
  } else if (scoreChart_ != nullptr && static_cast<std::size_t>(scoreChart_->handCount()) * 2 <= results_.size()) {
    scoreChart_->addEntries(results_);
  }
  if (scoreChart_ != nullptr) scoreChart_->setShown(chartedHands());
  // Waiting at the end of a followed log, the new hand is where playback goes on.
  if (engine().usedUp() || ended_) showResults();
}

void MyForm::showFileChange(const QString& line) {
  // Not a failure of the viewer: the banner says it, standard error does not. Nothing
  // more comes from the file until it is reloaded: the status bar waits no longer.
  if (recordStatus_ != nullptr && !waitingText_.isEmpty() && recordStatus_->currentMessage() == waitingText_) {
    recordStatus_->clearMessage();
  }
  logLines_.push_back(line);
  setBannerText();
  if (banner_ == nullptr) return;
  if (reloadButton_ == nullptr) {
    reloadButton_ = new QPushButton(tr("Reload"), banner_);
    reloadButton_->setObjectName("reloadButton");
    reloadButton_->setFocusPolicy(Qt::NoFocus);
    connect(reloadButton_, &QPushButton::clicked, this, [this] { reload(); });
    reloadButton_->show();
  }
  // The banner's text keeps clear of the button, and a line of it is as tall as the button.
  const int gap = fromDesign(6);
  const int oneLine = banner_->fontMetrics().height() + 2 * banner_->margin();
  const int extra = std::max(0, (reloadButton_->sizeHint().height() + 2 * gap - oneLine + 1) / 2);
  banner_->setContentsMargins(0, extra, reloadButton_->sizeHint().width() + 2 * gap, extra);
  setBannerText();
}

void MyForm::showWaiting() {
  // After a change of the file the banner says why nothing comes.
  if (recordStatus_ != nullptr && reloadButton_ == nullptr) {
    waitingText_ = tr("Following %1: waiting for the next hand")
                       .arg(QFileInfo(QFile::decodeName(QByteArray::fromStdString(engine().fileName()))).fileName());
    recordStatus_->showMessage(waitingText_);
  }
  showResults();
}

void MyForm::openWithDialog() {
  // The folder of the log shown, else the last one a log was opened from.
  QString folder = lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_;
  if (!engine().fileName().empty()) {
    const QFileInfo shown(QFile::decodeName(QByteArray::fromStdString(engine().fileName())));
    if (shown.absoluteDir().exists()) folder = shown.absolutePath();
  }
  QFileDialog dialog(this, tr("Open a game log"), folder,
                     tr("Game logs (*.csv);;All files (*)"));
  dialog.setObjectName("openDialog");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  lastFolder_ = dialog.directory().absolutePath();
  openLog(dialog.selectedFiles().front());
}

void MyForm::rememberRecent(const QString& fileName) {
  const QString path = QFileInfo(fileName).absoluteFilePath();
  recent_.removeAll(path);
  recent_.prepend(path);
  while (recent_.size() > kMaxRecent) recent_.removeLast();
  rebuildRecentMenu();
}

void MyForm::rebuildRecentMenu() {
  if (recentMenu_ == nullptr) return;
  recentMenu_->clear();
  for (int i = 0; i < recent_.size(); ++i) {
    const QString path = recent_[i];
    QAction* entry = recentMenu_->addAction(QString("&%1 %2").arg((i + 1) % 10).arg(path));
    entry->setObjectName(QString("recent%1").arg(i));
    connect(entry, &QAction::triggered, this, [this, path] { openLog(path); });
  }
  recentMenu_->setEnabled(!recent_.isEmpty());
}

void MyForm::updateTitle() {
  const std::string& name = engine().fileName();
  // A file not opened is not named.
  if (name.empty() || options_.noLog || !engine().loadProblem().empty()) {
    setWindowTitle("MahJong");
    return;
  }
  const QString file = QFileInfo(QFile::decodeName(QByteArray::fromStdString(name))).fileName();
  setWindowTitle("MahJong - " + file);
}

void MyForm::applyStartPosition() {
  if (options_.line != 0) {
    goToLine(options_.line);
  } else if (options_.hand != 0 && options_.hand <= engine().roundCount) {
    const std::uint32_t hand = options_.hand - 1;
    const std::uint32_t turn = options_.turn;
    navigate([this, hand, turn] {
      engine().setRound(hand);
      if (turn != 0) engine().setTurn(turn);
    });
  }
}

namespace {

// Whether a geometry the toolkit saved gives the window a size: its rectangles (the
// frame and the normal geometry, and from version 3 on the geometry) are read back; a
// negative or zero size, or bytes that are no saved geometry, give none.
bool givesASize(const QByteArray& saved) {
  QDataStream stream(saved);
  stream.setVersion(QDataStream::Qt_4_0);
  quint32 magic = 0;
  quint16 major = 0;
  quint16 minor = 0;
  QRect frame;
  QRect normal;
  stream >> magic >> major >> minor >> frame >> normal;
  if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || frame.isEmpty() || normal.isEmpty()) return false;
  if (major < 3) return true;
  qint32 screen = 0;
  quint8 maximized = 0;
  quint8 fullScreen = 0;
  qint32 screenWidth = 0;
  QRect geometry;
  stream >> screen >> maximized >> fullScreen >> screenWidth >> geometry;
  return stream.status() == QDataStream::Ok && !geometry.isEmpty();
}

// How much of `rect` shows on `screen`, in pixels.
qint64 shownArea(const QRect& rect, const QScreen& screen) {
  const QRect shown = screen.availableGeometry().intersected(rect);
  return shown.isEmpty() ? 0 : qint64{shown.width()} * shown.height();
}

}  // namespace

void MyForm::keepOnAScreen() {
  // A maximized or full-screen window is laid out by the toolkit on its screen.
  if (isMaximized() || isFullScreen()) return;
  QRect at = geometry();
  QScreen* best = nullptr;
  for (QScreen* screen : QGuiApplication::screens()) {
    if (best == nullptr || shownArea(at, *screen) > shownArea(at, *best)) best = screen;
  }
  // Enough of it must show to be taken by its title bar and moved.
  const QRect shown = best != nullptr ? best->availableGeometry().intersected(at) : QRect();
  const bool reachable = !shown.isEmpty() && shown.width() >= std::min(at.width(), 100) &&
                         shown.height() >= std::min(at.height(), 50);
  QScreen* screen = reachable ? best : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize size = at.size().boundedTo(area.size()).expandedTo(minimumSize());
  if (reachable && size == at.size()) return;
  at.setSize(size);
  if (reachable) {
    // Where it was, moved in as far as its new size needs.
    at.moveLeft(std::clamp(at.left(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
    at.moveTop(std::clamp(at.top(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
  } else {
    at.moveCenter(area.center());
  }
  setGeometry(at);
}

void MyForm::loadSettings() {
  QSettings settings;
  // A geometry from another machine's screens, or edited by hand, opens the window on a
  // screen: one without a size is not used (the window keeps its first size), one
  // larger than the screen or off every screen is brought onto one.
  const QByteArray geometry = settings.value("window/geometry").toByteArray();
  if (!geometry.isEmpty() && givesASize(geometry) && restoreGeometry(geometry)) keepOnAScreen();
  bool ok = false;
  const double interval = settings.value("play/interval").toDouble(&ok);
  if (ok) numericUpDown1->setValue(std::clamp(interval, kMinInterval, kMaxInterval));
  recent_ = settings.value("files/recent").toStringList().mid(0, kMaxRecent);
  lastFolder_ = settings.value("files/lastFolder").toString();
  if (QAction* keep = action("actionKeepProportions")) {
    keep->setChecked(settings.value("view/keepProportions", true).toBool());
  }
  const QByteArray docks = settings.value("window/docks").toByteArray();
  if (!docks.isEmpty()) dockHost_->restoreState(docks);
  action("actionShowAllResults")->setChecked(settings.value("view/showAllResults", false).toBool());
  action("actionShowWaits")->setChecked(settings.value("view/showWaits", false).toBool());
  if (viewOptions_) viewOptions_->load(settings);
  rebuildRecentMenu();
  placeAll();
}

void MyForm::saveSettings() const {
  QSettings settings;
  settings.setValue("window/geometry", saveGeometry());
  settings.setValue("play/interval", numericUpDown1->value());
  settings.setValue("files/recent", recent_);
  settings.setValue("files/lastFolder", lastFolder_);
  if (QAction* keep = action("actionKeepProportions")) settings.setValue("view/keepProportions", keep->isChecked());
  settings.setValue("window/docks", dockHost_->saveState());
  settings.setValue("view/showAllResults", action("actionShowAllResults")->isChecked());
  settings.setValue("view/showWaits", action("actionShowWaits")->isChecked());
  if (viewOptions_) viewOptions_->save(settings);
  settings.sync();
}

void MyForm::closeEvent(QCloseEvent* event) {
  if (options_.useSettings) saveSettings();
  QWidget::closeEvent(event);
}

void MyForm::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data->hasUrls() && !data->urls().isEmpty() && data->urls().front().isLocalFile()) event->acceptProposedAction();
}

void MyForm::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  openLog(urls.front().toLocalFile());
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

QAction* MyForm::action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

QAction* MyForm::addMenuAction(QMenu* menu, const char* name, const QString& text, const QList<QKeySequence>& keys,
                               const QString& tip, std::function<void()> handler) {
  auto* entry = new QAction(text, this);
  entry->setObjectName(QString::fromLatin1(name));
  entry->setShortcuts(keys);
  const QString keyText = keys.isEmpty() ? QString() : " (" + keys.front().toString(QKeySequence::NativeText) + ")";
  entry->setToolTip(tip + keyText);
  entry->setStatusTip(tip);
  if (handler) connect(entry, &QAction::triggered, this, std::move(handler));
  menu->addAction(entry);
  // Also on the window itself, so that its keys work with every menu closed.
  addAction(entry);
  return entry;
}

void MyForm::createMenus() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("menuBar");
  menuBar_->setNativeMenuBar(false);
  recordStatus_ = new RecordStatus(menuBar_);
  menuBar_->setCornerWidget(recordStatus_, Qt::TopRightCorner);

  QMenu* file = menuBar_->addMenu(tr("&File"));
  addMenuAction(file, "actionOpen", tr("&Open..."), {QKeySequence(Qt::CTRL | Qt::Key_O)}, tr("Open another game log"),
                [this] { openWithDialog(); });
  recentMenu_ = file->addMenu(tr("Open Rece&nt"));
  recentMenu_->setObjectName("menuRecent");
  addMenuAction(file, "actionReload", tr("&Reload"), {QKeySequence(Qt::Key_F5)},
                tr("Open the log again and return to the same step"), [this] { reload(); });
  file->addSeparator();
  exports_ = new WindowExports(*this, *lumooglPanelControl1);
  exports_->addFileEntries(file);
  addMenuAction(file, "actionExportChart", tr("&Export Chart..."), {},
                tr("Write the score chart as a PNG or SVG picture"),
                [this] {
                  const QString png = tr("PNG picture (*.png)");
                  const QString svg = tr("SVG picture (*.svg)");
                  QString filter = png;
                  const QString folder = lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_;
                  QString path = QFileDialog::getSaveFileName(this, tr("Export the score chart"),
                                                              folder + "/scores.png",
                                                              png + ";;" + svg, &filter,
                                                              QFileDialog::DontUseNativeDialog);
                  if (path.isEmpty()) return;
                  // A name without an extension gets the one of the type chosen.
                  if (QFileInfo(path).suffix().isEmpty()) path += filter == svg ? ".svg" : ".png";
                  exportChart(path);
                });
  addMenuAction(file, "actionStatisticsOfFolder", tr("Statistics of a &Folder..."), {},
                tr("Each seat's figures over every log of a folder"), [this] {
                  const QString folder = QFileDialog::getExistingDirectory(
                      this, tr("Statistics of a folder"), lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_,
                      QFileDialog::DontUseNativeDialog);
                  if (folder.isEmpty()) return;
                  statsDock_->show();
                  statsDock_->raise();
                  QString problem;
                  if (!statsDock_->runFolder(folder, &problem)) showNotice(problem);
                });
  file->addSeparator();
  addMenuAction(file, "actionQuit", tr("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, tr("Close the viewer"),
                [this] { close(); });

  QMenu* edit = menuBar_->addMenu(tr("&Edit"));
  exports_->addEditEntries(edit);

  QMenu* play = menuBar_->addMenu(tr("&Play"));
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
  addMenuAction(play, "actionFaster", tr("F&aster"), {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)},
                tr("Step 0.1 s sooner"), [this] { faster(); });
  addMenuAction(play, "actionSlower", tr("S&lower"), {QKeySequence(Qt::Key_Minus)}, tr("Step 0.1 s later"),
                [this] { slower(); });
  play->addSeparator();
  addMenuAction(play, "actionGoToLine", tr("&Go to Line..."), {QKeySequence(Qt::CTRL | Qt::Key_L)},
                tr("The step that reads a line of the log"), [this] {
                  pauseForStep();
                  QInputDialog prompt(this);
                  prompt.setObjectName("goToLine");
                  prompt.setWindowTitle(tr("Go to Line"));
                  prompt.setLabelText(lineRangeText());
                  prompt.setInputMode(QInputDialog::TextInput);
                  if (prompt.exec() != QDialog::Accepted) return;
                  const QString text = prompt.textValue();
                  bool ok = false;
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
  connect(follow, &QAction::toggled, this, [this](bool on) { setFollow(on); });

  QMenu* view = menuBar_->addMenu(tr("&View"));
  addMenuAction(view, "actionFullScreen", tr("&Full Screen"), {QKeySequence(Qt::Key_F11)}, tr("Fill the screen"),
                [this] { isFullScreen() ? showNormal() : showFullScreen(); });
  action("actionFullScreen")->setCheckable(true);
  QAction* keep = addMenuAction(view, "actionKeepProportions", tr("&Keep Table Proportions"), {},
                                tr("Draw the table at its designed shape, centred"), nullptr);
  keep->setCheckable(true);
  keep->setChecked(true);
  lumooglPanelControl1->setKeepProportions(true);
  connect(keep, &QAction::toggled, this, [this](bool on) {
    lumooglPanelControl1->setKeepProportions(on);
    placeAll();
    lumooglPanelControl1->update();
  });
  view->addSeparator();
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
  connect(all, &QAction::toggled, this, [this](bool on) {
    handList_->setShowAll(on);
    showResults();
  });
  QAction* waits = addMenuAction(view, "actionShowWaits", tr("Show &Waits"), {},
                                 tr("Show beside each hand the tiles that would complete it"), nullptr);
  waits->setCheckable(true);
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
  viewOptions_ = new ViewOptions(this, view, {label2, label3, label4, label5}, [this] {
    followBottomSeat(waitsView_, unseenPanel_, viewOptions_->view().bottomSeat, viewOptions_->view().hideOtherHands);
    refreshEfficiency();
    placeAll();
    lumooglPanelControl1->update();
  });
  view->addSeparator();
  tilesMenu_ = new TilesMenu(*this, view, options_.useSettings);
  new LanguageMenu(this, view);

  QMenu* help = menuBar_->addMenu(tr("&Help"));
  addMenuAction(help, "actionKeys", tr("&Keys"), {QKeySequence(Qt::Key_F1)}, tr("The keys of the viewer"),
                [this] { showKeys(); });
  addMenuAction(help, "actionAbout", tr("&About"), {}, tr("The viewer's version"), [this] { showAbout(); });

  button1->setToolTip(tr("Play or pause (Space)"));
  rebuildRecentMenu();
}

void MyForm::showKeys() {
  QString text = "<table>";
  for (const KeyHelp& key : keyHelp()) {
    text += "<tr><td><b>" + tr(key.keys).toHtmlEscaped() + "</b>&nbsp;&nbsp;</td><td>" + tr(key.what).toHtmlEscaped() +
            "</td></tr>";
  }
  text += "</table>";
  if (keysBox_ == nullptr) {
    keysBox_ = new QMessageBox(QMessageBox::NoIcon, tr("Keys"), text, QMessageBox::Close, this);
    keysBox_->setObjectName("keys");
    keysBox_->setTextFormat(Qt::RichText);
  }
  keysBox_->setText(text);
  // The box wraps a text wider than half the screen, which clips the table's longest
  // keys: its label asks for the table's whole width instead.
  if (auto* label = keysBox_->findChild<QLabel*>("qt_msgbox_label"); label != nullptr) {
    QTextDocument table;
    table.setDefaultFont(label->font());
    table.setHtml(text);
    label->setMinimumWidth(static_cast<int>(std::ceil(table.idealWidth())) + 2 * label->margin());
  }
  keysBox_->show();
}

void MyForm::showAbout() {
  auto* about = findChild<QMessageBox*>("about");
  if (about == nullptr) {
    about = new QMessageBox(QMessageBox::Information, tr("About MahJong"), QString(), QMessageBox::Close, this);
    about->setObjectName("about");
  }
  // The faces the window's text is drawn in, as fontconfig resolves the design's fonts.
  const QString latin = QFontInfo(label7->font()).family();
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
  const QString folder = tilesMenu_ != nullptr ? tilesMenu_->folder() : QString();
  lines << (folder.isEmpty() ? tr("The table shows the default pictures.")
                             : tr("The table shows the pictures of %1, under their own licence.").arg(folder));
  about->setText(lines.join('\n'));
  about->show();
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
    navigate([this, hand, step] { engine().goToStep(hand, step); });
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

ScoreChart* MyForm::scoreChart() {
  if (scoreChart_ == nullptr) {
    scoreChart_ = new ScoreChart(chartDock_);
    // Room for the title, both axes with their labels, the legend and a plot between them,
    // however the other docks and the window are sized.
    scoreChart_->setMinimumSize(fromDesign(420), fromDesign(330));
    chartDock_->setWidget(scoreChart_);
    scoreChart_->setEntries(results_);
    connect(scoreChart_, &ScoreChart::handChosen, this, &MyForm::goToHand);
    showResults();
  }
  return scoreChart_;
}

void MyForm::loadResults() {
  results_ = results::readResults(engine().logs);
  if (statsDock_ != nullptr) statsDock_->entriesReplaced();
  timeline_->clear();
  // The hands not indexed yet come in the background; the file is watched for change.
  if (logFeed_ == nullptr) {
    logFeed_ = new LogFeed(this);
    connect(logFeed_, &LogFeed::handsAdded, this, [this] { takeInNewHands(); });
    connect(logFeed_, &LogFeed::caughtUp, this, [this] {
      if (scoreChart_ != nullptr) scoreChart_->addEntries(results_);
      standings_->showStandings(results_);
      showResults();
      showNoHand();
    });
    connect(logFeed_, &LogFeed::changed, this, [this](GameLog::Change change) {
      showFileChange(LogFeed::changeLine(change, engine().fileName()));
    });
  }
  logFeed_->start(engine());
  showNoHand();
  handList_->setEntries(results_);
  // The audit reads the log again in a worker thread; the replay is not touched.
  if (auditMarks_ == nullptr) auditMarks_ = new AuditMarks(*this);
  // A followed pipe is read by the replay alone: an audit reading it too would take its bytes.
  const bool followedPipe = engine().logs.following() && engine().logs.fileState() == GameLog::FileState{};
  auditMarks_->start(engine().loadProblem().empty() && !followedPipe ? engine().fileName() : std::string());
  // So does the review of decisions.
  if (reviewMarks_ == nullptr) reviewMarks_ = new ReviewMarks(*this);
  reviewMarks_->start(engine().loadProblem().empty() && !followedPipe ? engine().fileName() : std::string());
  if (scoreChart_ != nullptr) scoreChart_->setEntries(results_);
  standings_->showStandings(results_);
  standings_->hide();
  resultBanner_->hide();
  showResults();
}

void MyForm::showResults() {
  if (handList_ == nullptr || resultBanner_ == nullptr || standings_ == nullptr) return;
  const HandProgress p = handProgress(engine(), results_, ended_);
  handList_->setProgress(p.hand, p.ended);
  updateStatistics();
  if (scoreChart_ != nullptr) {
    scoreChart_->setShown(chartedHands());
    scoreChart_->setCurrentHand(p.hand < static_cast<int>(engine().roundCount) ? p.hand : -1);
  }
  if (p.ended && !ended_ && p.hand < static_cast<int>(results_.size())) {
    resultBanner_->showResult(results_[static_cast<std::size_t>(p.hand)]);
  } else {
    resultBanner_->hide();
  }
  // Standings of a game: none without a hand.
  const bool standings = ended_ && !results_.empty();
  standings_->setVisible(standings);
  if (standings) {
    placeStandings();
    standings_->raise();
  }
}

void MyForm::updateStatistics() {
  if (statsDock_ == nullptr || handList_ == nullptr) return;
  // The hands listed with their results come first (a step costs the same at any hand).
  const auto shown = static_cast<std::size_t>(chartedHands());
  const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(engine().fileName()))).fileName();
  statsDock_->showLog(results_, shown, name);
}

int MyForm::chartedHands() const {
  // The chart shows the results the hand list shows: the hands passed, and the current
  // one once its end has been read.
  const int hands = static_cast<int>(results_.size()) - (!results_.empty() && results_.back().cutOff ? 1 : 0);
  if (handList_->showAll()) return hands;
  const HandProgress p = handProgress(engine(), results_, ended_);
  return std::clamp(p.hand + (p.ended ? 1 : 0), 0, hands);
}

void MyForm::placeStandings() {
  if (standings_ == nullptr) return;
  // As large as its rows and columns, centred on the table.
  standings_->resizeColumnsToContents();
  const int frame = 2 * standings_->frameWidth();
  int width = frame;
  for (int column = 0; column < standings_->columnCount(); ++column) width += standings_->columnWidth(column);
  int height = frame + standings_->horizontalHeader()->sizeHint().height();
  for (int row = 0; row < standings_->rowCount(); ++row) height += standings_->rowHeight(row);
  const QRect table = tableRect();
  const QSize size = QSize(width, height).boundedTo(table.size());
  standings_->setGeometry(QRect(table.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

void MyForm::goToHand(int hand) {
  if (hand < 0 || noLog_) return;
  // A hand not indexed yet is read up to first; one the log does not hold is ignored.
  engine().ensureHand(static_cast<std::uint32_t>(hand));
  if (static_cast<std::uint32_t>(hand) >= engine().roundCount) return;
  navigate([this, hand] { engine().setRound(static_cast<std::uint32_t>(hand)); });
}

bool MyForm::exportChart(const QString& path) {
  QString error;
  if (scoreChart()->exportTo(path, error)) return true;
  showNotice(error);
  return false;
}
