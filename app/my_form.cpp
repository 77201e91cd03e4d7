#include "app/my_form.h"

#include <QDoubleSpinBox>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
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

#include "app/gl_panel.h"
#include "app/status_panel.h"
#include "player/player.h"
#include "render/canvas.h"
#include "render/texture_app.h"
#include "replay/subject.h"

namespace {

// The client size the layout was designed for, in design pixels.
constexpr int kDesignWidth = 876;
constexpr int kDesignHeight = 844;

constexpr double kMinInterval = 0.1;   // seconds
constexpr double kMaxInterval = 10.0;  // seconds
constexpr int kInitialTurnMaximum = 100;

// The problem banner: dark red on pale red.
const QColor kBannerBackground(0xF8, 0xD7, 0xDA);
const QColor kBannerText(0x72, 0x1C, 0x24);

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

MyForm::MyForm(Subject& subject, QWidget* parent) : QWidget(parent), subject_(subject) {
  InitializeComponent();
  numericUpDown1->setValue(1.0);
  timer1->setInterval(intervalMs(numericUpDown1->value()));
  // The replay starts playing; the position boxes work only while paused.
  numericUpDown2->setEnabled(false);
  numericUpDown3->setEnabled(false);
  numericUpDown2->setMaximum(toBoxInt(subject_.roundCount));
  // A log that could not be used replays as an empty one; the window says why.
  if (!subject_.loadProblem().empty()) showProblem("mahjong-replay: " + subject_.loadProblem());
}

MyForm::~MyForm() = default;

QLabel* MyForm::makeLabel(const QString& text, const QFont& font, QRect design, unsigned anchor) {
  auto* label = new QLabel(text, this);
  label->setFont(font);
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, Qt::white);
  label->setPalette(palette);
  label->setFocusPolicy(Qt::NoFocus);
  placements_.push_back({label, design, anchor, true, false});
  return label;
}

void MyForm::InitializeComponent() {
  setObjectName("MyForm");
  setWindowTitle("MahJong");
  setWindowIcon(windowIcon32());
  setFont(designFont(kCalibri, 9));

  lumooglPanelControl1 = new GlPanel(this);
  lumooglPanelControl1->setObjectName("lumooglPanelControl1");
  connect(lumooglPanelControl1, &GlPanel::paint, this, &MyForm::lumooglPanelControl1_Paint);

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
  button1->setFont(designFont(kCalibri, 11, true));
  {
    QPalette palette = button1->palette();
    palette.setColor(QPalette::ButtonText, QColor(0x80, 0x00, 0x00));  // maroon
    button1->setPalette(palette);
  }
  placements_.push_back({button1, designRect(786, 0, 90, 37), kTop | kRight, true, false});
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
  placements_.push_back({numericUpDown1, designRect(718, 2, 62, 29), kTop | kRight, false, false});
  connect(numericUpDown1, &QDoubleSpinBox::valueChanged, this, &MyForm::numericUpDown1_ValueChanged);

  const QFont boxFont = designFont(kCalibri, 9.75, true);
  numericUpDown2 = new QSpinBox(this);
  numericUpDown2->setObjectName("numericUpDown2");
  numericUpDown2->setFont(boxFont);
  numericUpDown2->setRange(1, 100);
  numericUpDown2->setValue(1);
  placements_.push_back({numericUpDown2, designRect(46, 0, 58, 31), kTop | kLeft, false, false});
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
  placements_.push_back({numericUpDown3, designRect(201, 0, 58, 31), kTop | kLeft, false, false});
  connect(numericUpDown3, &QSpinBox::valueChanged, this, &MyForm::NumericUpDown3_ValueChanged);

  label10 = makeLabel(QString::fromUtf8("手"), heading, designRect(261, 0, 45, 36), kTop | kLeft);

  // Typed digits count once the entry is done (Enter, an arrow, leaving the box): typing
  // "12" makes one change, to 12, not a jump to 1 and then one to 12.
  for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{numericUpDown1, numericUpDown2, numericUpDown3}) {
    box->setKeyboardTracking(false);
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

  setTabOrder(lumooglPanelControl1, button1);
  setTabOrder(button1, numericUpDown1);
  setTabOrder(numericUpDown1, numericUpDown2);
  setTabOrder(numericUpDown2, numericUpDown3);

  resize(fromDesign(kDesignWidth), fromDesign(kDesignHeight));
  placeAll();
  timer1->start();
}

void MyForm::showProblem(const std::string& line) {
  std::cerr << line << '\n' << std::flush;
  const int before = bannerHeight();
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
    banner_->setText(QString::fromStdString(line));
  } else {
    banner_->setText(banner_->text() + "\n" + QString::fromStdString(line));
  }
  banner_->raise();
  banner_->show();
  resize(width(), height() + bannerHeight() - before);
  placeAll();
}

void MyForm::showMissingPictures(const std::vector<std::string>& names) {
  if (names.empty()) return;
  const std::string first = names.front();
  const std::string line =
      names.size() == 1 ? "mahjong-replay: 1 picture could not be loaded (" + first + "); the table shows it blank"
                        : "mahjong-replay: " + std::to_string(names.size()) + " pictures could not be loaded (first: " +
                              first + "); the table shows blank tiles";
  showProblem(line);
}

int MyForm::bannerHeight() const {
  if (banner_ == nullptr) return 0;
  return std::max(banner_->heightForWidth(width()), banner_->minimumSizeHint().height());
}

void MyForm::place(const Placement& placement) {
  QWidget* control = placement.control;
  const QRect& design = placement.design;
  // The table's area: the window below the banner.
  const int tableTop = bannerHeight();
  const int dx = width() - fromDesign(kDesignWidth);
  const int dy = height() - tableTop - fromDesign(kDesignHeight);

  QSize size = design.size();
  if (placement.autoSize) {
    const QSize hint = control->sizeHint();
    // Labels fit their text; the button only grows.
    size = qobject_cast<QLabel*>(control) ? hint : size.expandedTo(hint);
  }
  if (placement.dockTop) {
    control->setGeometry(0, tableTop, width(), size.height());
    return;
  }

  // Along each axis: held by both edges, stretch; by one, keep the distance to it and
  // grow away from it; by none, move by half of the window's change.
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
  control->setGeometry(QRect(QPoint(left, tableTop + top), size));
}

void MyForm::placeAll() {
  const int tableTop = bannerHeight();
  if (banner_ != nullptr) banner_->setGeometry(0, 0, width(), tableTop);
  lumooglPanelControl1->setGeometry(0, tableTop, width(), height() - tableTop);
  for (const Placement& placement : placements_) place(placement);
}

void MyForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAll();
}

void MyForm::timer1_Tick() {
  if (subject_.run()) {
    update();
    return;
  }
  // The log is used up: only the final table stays.
  timer1->stop();
  button1->setEnabled(false);
  numericUpDown1->setEnabled(false);
  label6->setText(QString());
  label1->setText("End");
  placeAll();
  repaint();
}

void MyForm::button1_Click() {
  if (timer1->isActive()) {
    timer1->stop();
    button1->setText("Start");
    numericUpDown2->setEnabled(true);
    numericUpDown3->setEnabled(true);
  } else {
    timer1->start();
    button1->setText("Pause");
    numericUpDown2->setEnabled(false);
    numericUpDown3->setEnabled(false);
  }
  placeAll();
}

void MyForm::numericUpDown1_ValueChanged() { timer1->setInterval(intervalMs(numericUpDown1->value())); }

void MyForm::NumericUpDown2_ValueChanged() {
  // While playing, the box only follows the replay.
  if (timer1->isActive()) return;
  const int hand = numericUpDown2->value() - 1;  // the box counts hands from 1
  if (hand >= 0) subject_.setRound(static_cast<std::uint32_t>(hand));
  numericUpDown3->setMaximum(toBoxInt(subject_.turnCount));
  update();
  repaint();
}

void MyForm::NumericUpDown3_ValueChanged() {
  if (timer1->isActive()) return;
  const int turn = numericUpDown3->value();
  if (turn == prev_) return;
  {
    // The jump draws between its steps; give it the panel's context.
    GlPanel::OutsidePaint drawing(*lumooglPanelControl1);
    subject_.setTurn(static_cast<std::uint32_t>(std::max(turn, 0)));
  }
  update();
  repaint();
  // The refresh may have moved the box (and jumped again); remember where it ended.
  prev_ = numericUpDown3->value();
}

void MyForm::writeBox(QSpinBox* box, std::int64_t value) {
  if (value < box->minimum() || value > box->maximum()) return;
  box->setValue(static_cast<int>(value));
}

int MyForm::turnBoxMaximum() const {
  // The turns of the current hand: 1 to its last turn group.
  const std::uint32_t groups = subject_.logs.turnGroupCount(subject_.currRound);
  return std::max(1, toBoxInt(groups) - 1);
}

void MyForm::update() {
  const StatusTexts texts = statusTexts(subject_);
  const std::array<QLabel*, 6> labels = {label1, label2, label3, label4, label5, label6};
  for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setText(QString::fromStdString(texts.labels[i]));
  placeAll();

  // Past the log's end (a jump can read that far) there is no hand or turn to show:
  // the boxes keep the last position they showed. A value outside a box's range is
  // never written, so it cannot be clamped into a jump nobody asked for.
  if (subject_.currRound < subject_.roundCount) writeBox(numericUpDown2, static_cast<std::int64_t>(texts.hand));
  // The write may have jumped (paused, a changed value): the turn is read afresh.
  if (subject_.currRound < subject_.roundCount) {
    const int maximum = turnBoxMaximum();
    if (maximum > numericUpDown3->maximum()) numericUpDown3->setMaximum(maximum);
    writeBox(numericUpDown3, statusTexts(subject_).turn);
    if (maximum < numericUpDown3->maximum()) numericUpDown3->setMaximum(maximum);
  }
  lumooglPanelControl1->update();
}

void MyForm::glInit() { beginFrame(currentCanvas()); }

void MyForm::lumooglPanelControl1_Paint() {
  // Runs inside the panel's paintGL: its context and its OpenGL canvas are current.
  glInit();
  Player::initTexture();
  subject_.render();
  if (!picturesChecked_) {
    picturesChecked_ = true;
    // The banner resizes the window: show it after the paint, not inside it.
    const std::vector<std::string> missing = TextureApp::missingPictureNames();
    if (!missing.empty()) {
      QMetaObject::invokeMethod(this, [this, missing] { showMissingPictures(missing); }, Qt::QueuedConnection);
    }
  }
}
