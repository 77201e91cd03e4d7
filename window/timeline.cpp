/*
 * Shows the steps of one hand as a slider with painted marks and a counter, and turns the user's
 * moves of it into step requests. showPosition is the way in: it picks the hand, has readHand
 * rebuild the range and marks when needed, then showStep moves the handle. The program and the
 * user move the same slider, so programmed moves are wrapped in following_, which keeps
 * valueChanged from going out as stepChosen. Steps count from 1; 0 stands for a hand not yet
 * begun.
 */
#include "window/timeline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <string_view>

#include "window/design_layout.h"
#include "replay/subject.h"
#include "tiles/words.h"

namespace {

// A record whose action word is a claim or a win: a mark on the timeline.
bool isClaim(std::string_view line) {
  const text::Fields record = Subject::split(line, ',');
  const std::string_view word = record.field(2);
  return word == words::kChow || word == words::kPong || word == words::kKong || word == words::kAddedKong ||
         word == words::kConcealedKong || word == words::kWin || word == words::kSelfDrawnWin;
}

const QColor kTickColour(110, 110, 110);
const QColor kClaimColour(0xC0, 0x39, 0x2B);
const QColor kEndColour(0x1F, 0x4E, 0x9C);

}  // namespace

TimelineSlider::TimelineSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setObjectName("timelineSlider");
  // The window's keys step the replay; the slider takes the mouse only.
  setFocusPolicy(Qt::NoFocus);
  // With tracking, valueChanged comes during the drag and not just on release, so stepChosen
  // follows the handle.
  setTracking(true);
}

// The handle's centre travels the groove less one handle width. With a groove from 0, 200 wide, a
// handle 10 wide and values 1 to 20, value 1 lands at 5 and value 20 at 195.
int TimelineSlider::xOfValue(int value) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  const int span = groove.width() - handle.width();
  return groove.left() + handle.width() / 2 +
         QStyle::sliderPositionFromValue(minimum(), maximum(), value, std::max(span, 0), option.upsideDown);
}

void TimelineSlider::paintEvent(QPaintEvent* event) {
  {
    // Under the groove and the handle: the ticks below the middle, the marks above.
    QPainter painter(this);
    const int middle = height() / 2;
    painter.setPen(QPen(kTickColour, 1));
    for (int step : turnTicks) {
      const int x = xOfValue(step);
      painter.drawLine(x, middle + 5, x, height() - 1);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kClaimColour);
    for (int step : claimMarks) {
      const int x = xOfValue(step);
      painter.drawPolygon(QPolygon({QPoint(x - 4, 0), QPoint(x + 4, 0), QPoint(x, middle - 4)}));
    }
    if (endMark > 0) {
      const int x = xOfValue(endMark);
      painter.setBrush(kEndColour);
      painter.drawRect(x - 2, 0, 4, middle - 4);
    }
  }
  // The block above ended its painter first: the base class opens its own on this widget, and Qt
  // allows one active painter per device.
  QSlider::paintEvent(event);
}

int Timeline::stripHeight() { return fromDesign(48); }

Timeline::Timeline(QWidget* parent) : QWidget(parent) {
  setObjectName("timeline");
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(fromDesign(12), fromDesign(2), fromDesign(12), fromDesign(2));
  slider_ = new TimelineSlider(this);
  slider_->setToolTip(tr("The steps of this hand: drag to go to one (the replay pauses)"));
  count_ = new QLabel(this);
  count_->setObjectName("timelineCount");
  count_->setMinimumWidth(fontMetrics().horizontalAdvance("00000 / 00000"));
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(slider_, 1);
  layout->addWidget(count_);
  setFixedHeight(stripHeight());
  // The whole strip's height: room for the marks over the groove and the ticks under it.
  slider_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  clear();
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    if (following_ || hand_ < 0) return;
    emit stepChosen(static_cast<std::uint32_t>(hand_), static_cast<std::uint32_t>(value));
  });
}

void Timeline::clear() {
  hand_ = -1;
  steps_ = 0;
  lastLine_ = 0;
  slider_->turnTicks.clear();
  slider_->claimMarks.clear();
  slider_->endMark = 0;
  following_ = true;
  slider_->setRange(0, 0);
  following_ = false;
  slider_->setEnabled(false);
  count_->clear();
  slider_->update();
}

void Timeline::readHand(Subject& subject, std::uint32_t hand) {
  std::uint32_t count = 0;
  const std::vector<Subject::StepLine> steps = subject.handSteps(hand, &count);
  hand_ = static_cast<int>(hand);
  steps_ = static_cast<int>(std::min<std::uint32_t>(count, INT32_MAX));
  lastLine_ = steps.empty() ? 0 : steps.back().line;
  slider_->turnTicks.clear();
  slider_->claimMarks.clear();
  // Index 0 is step 1. Turns 0, 0, 1, 1, 2 give ticks at steps 3 and 5; the first step starts a
  // turn too but gets no tick.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int step = static_cast<int>(i) + 1;
    if (i > 0 && steps[i].turn != steps[i - 1].turn) slider_->turnTicks.push_back(step);
    if (isClaim(subject.logs.line(hand, steps[i].turn, steps[i].index))) slider_->claimMarks.push_back(step);
  }
  slider_->endMark = steps_;
  following_ = true;
  // An empty hand gets the range 0 to 0, others start at 1. The change of range can move the
  // value, hence the flag around it.
  slider_->setRange(std::min(1, steps_), steps_);
  following_ = false;
  slider_->setEnabled(steps_ > 0);
  slider_->update();
}

// The slider clamps step 0 to its minimum of 1, while the label shows the step as given, as in "0
// / 57".
void Timeline::showStep(int step) {
  following_ = true;
  slider_->setValue(step);
  following_ = false;
  count_->setText(steps_ > 0 ? QString("%1 / %2").arg(step).arg(steps_) : QString());
}

// A step hand at or past roundCount means that no step was reached. The return on zero hands also
// keeps roundCount - 1 from wrapping round. A hand without steps is read anew on each call, so
// steps that arrive later are found.
void Timeline::showPosition(Subject& subject) {
  if (subject.roundCount == 0) {
    clear();
    return;
  }
  const auto [stepHand, step] = subject.shownStep();
  // Before any step: the first hand, at its start.
  const std::uint32_t hand = stepHand < subject.roundCount ? stepHand : std::min(subject.currRound, subject.roundCount - 1);
  if (hand_ != static_cast<int>(hand) || steps_ == 0) {
    readHand(subject, hand);
  } else if (subject.usedUp() && !subject.logComplete()) {
    // A followed hand may have grown since it was read.
    readHand(subject, hand);
  }
  // At the log's end the last step of the last hand.
  const int shown = stepHand < subject.roundCount ? static_cast<int>(std::min<std::uint32_t>(step, INT32_MAX)) : 0;
  showStep(subject.usedUp() && subject.logComplete() ? steps_ : shown);
}
