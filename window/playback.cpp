#include "window/playback.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "replay/subject.h"
#include "window/gl_panel.h"

namespace {

// The hand the position is in; at the end, the last one.
std::uint32_t shownHand(const Subject& subject) {
  return subject.roundCount == 0 ? 0 : std::min(subject.currRound, subject.roundCount - 1);
}

}  // namespace

Playback::Playback(QObject& owner, Subject& subject, GlPanel& panel, Hooks hooks)
    : subject_(subject), panel_(panel), hooks_(std::move(hooks)) {
  timer_ = new QTimer(&owner);
  timer_->setObjectName("timer1");
  timer_->setInterval(1000);
  QObject::connect(timer_, &QTimer::timeout, &owner, [this] { tick(); });
}

bool Playback::playing() const { return timer_->isActive(); }

void Playback::toggle() {
  if (timer_->isActive()) {
    timer_->stop();
    hooks_.playingChanged(false);
    return;
  }
  // Nothing is left to play at the end, nor without a log.
  if (ended_ || empty_) return;
  timer_->start();
  hooks_.playingChanged(true);
}

void Playback::pause() {
  if (timer_->isActive()) toggle();
}

int Playback::intervalMs(double seconds) {
  const double clamped = std::clamp(seconds, kMinInterval, kMaxInterval);
  return static_cast<int>(std::lround(clamped * 1000.0));
}

void Playback::setInterval(double seconds) { timer_->setInterval(intervalMs(seconds)); }

void Playback::setEmpty(bool empty) {
  empty_ = empty;
  if (!empty) return;
  pause();
  ended_ = false;
}

void Playback::tick() {
  if (empty_) {
    pause();
    return;
  }
  if (subject_.run()) {
    hooks_.played();
    return;
  }
  // Following, the end of what is written is not the end: the next tick looks again.
  if (subject_.waitingForMore()) {
    hooks_.waiting();
    return;
  }
  reachEnd();
}

void Playback::reachEnd() {
  // The log is used up: the final table stays, and playback waits paused for a step
  // back, a jump or another log.
  ended_ = true;
  pause();
  hooks_.ended();
}

void Playback::navigate(const std::function<void()>& move) {
  pause();
  if (empty_) return;
  {
    GlPanel::OutsidePaint drawing(panel_);
    move();
  }
  ended_ = false;
  hooks_.moved();
}

void Playback::stepForward() {
  pause();
  if (empty_) return;
  bool stepped = false;
  {
    GlPanel::OutsidePaint drawing(panel_);
    stepped = subject_.run();
  }
  if (!stepped) {
    if (subject_.waitingForMore()) {
      hooks_.waiting();
      return;
    }
    reachEnd();
    return;
  }
  ended_ = false;
  hooks_.moved();
}

void Playback::stepBack() {
  navigate([this] { subject_.stepBack(); });
}

void Playback::turnForward() {
  if (empty_) return;
  navigate([this] {
    if (subject_.currRound >= subject_.roundCount && subject_.roundCount > 0) return;  // nothing after the end
    subject_.turnForward();
  });
  if (subject_.currRound >= subject_.roundCount) reachEnd();
}

void Playback::turnBack() {
  navigate([this] {
    if (subject_.currRound >= subject_.roundCount && subject_.roundCount > 0) {
      // From the end: the last turn of the last hand.
      subject_.setRound(subject_.roundCount - 1);
      subject_.goToHandEnd();
      return;
    }
    subject_.turnBack();
  });
}

void Playback::nextHand() {
  if (empty_) return;
  const std::uint32_t hand = shownHand(subject_) + 1;
  // A hand not indexed yet is read up to first.
  subject_.ensureHand(hand);
  if (hand >= subject_.roundCount) {
    pause();
    return;
  }
  navigate([this, hand] { subject_.setRound(hand); });
}

void Playback::previousHand() {
  const std::uint32_t hand = shownHand(subject_);
  navigate([this, hand] {
    if (subject_.roundCount == 0) return;
    subject_.setRound(hand == 0 ? 0 : hand - 1);
  });
}

void Playback::goToHandStart() {
  navigate([this] {
    if (subject_.roundCount == 0) return;
    if (subject_.currRound >= subject_.roundCount) {
      subject_.setRound(subject_.roundCount - 1);
      return;
    }
    subject_.goToHandStart();
  });
}

void Playback::goToHandEnd() {
  navigate([this] {
    if (subject_.roundCount == 0) return;
    if (subject_.currRound >= subject_.roundCount) subject_.setRound(subject_.roundCount - 1);
    subject_.goToHandEnd();
  });
}

Playback::LineJump Playback::goToLine(std::uint64_t line) {
  pause();
  if (empty_) return LineJump::kNoLog;
  bool found = false;
  {
    GlPanel::OutsidePaint drawing(panel_);
    found = subject_.goToLine(line);
  }
  if (!found) return LineJump::kInNoHand;
  ended_ = false;
  hooks_.moved();
  return LineJump::kDone;
}

void Playback::goToHand(int hand) {
  if (hand < 0 || empty_) return;
  // A hand not indexed yet is read up to first; one the log does not hold is ignored.
  subject_.ensureHand(static_cast<std::uint32_t>(hand));
  if (static_cast<std::uint32_t>(hand) >= subject_.roundCount) return;
  navigate([this, hand] { subject_.setRound(static_cast<std::uint32_t>(hand)); });
}

void Playback::jumpToHand(std::uint32_t hand) {
  GlPanel::OutsidePaint drawing(panel_);
  subject_.setRound(hand);
  ended_ = false;
}

void Playback::jumpToTurn(std::uint32_t turn) {
  // The jump draws between its steps; give it the panel's context.
  GlPanel::OutsidePaint drawing(panel_);
  // At the end the cursor is past the last hand: the turn is one of that hand's.
  if (subject_.currRound >= subject_.roundCount && subject_.roundCount > 0) {
    subject_.setRound(subject_.roundCount - 1);
  }
  subject_.setTurn(turn);
  ended_ = false;
}
