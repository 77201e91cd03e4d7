#include "replay/subject.h"

#include <algorithm>
#include <iostream>
#include <tuple>

#include "replay/line_kind.h"

// Moving about the replay: standing at a hand's start, jumps to a hand, a turn, a step or
// a line, and steps back, each replayed from the hand's start on a scratch copy where it
// needs to look ahead.

void Subject::enterHand(std::uint32_t n, bool deltas) {
  turnCount = logs.turnGroupCount(n);
  // Before hand n's first line, as after hand n - 1's last one.
  currRound = n;
  currTurn = 0;
  currLine = 0;
  stepHand_ = kNoHand;
  stepIndex_ = 0;
  const std::uint32_t scoring = scoringHandBefore(n);
  const Scores credits = scoring == kNoHand ? startScores_ : handScores(scoring).value_or(startScores_);
  const std::uint32_t earlier = scoring == kNoHand ? kNoHand : scoringHandBefore(scoring);
  const Scores before = earlier == kNoHand ? startScores_ : handScores(earlier).value_or(startScores_);
  for (std::size_t s = 0; s < 4; ++s) {
    players[s]->credit = credits[s];
    if (deltas) players[s]->creditDelta = std::int64_t{credits[s]} - before[s];
  }
}

void Subject::startAtHand(std::uint32_t n) {
  resetReplay();
  enterHand(n, true);
}

bool Subject::nextStepStartsHand(std::uint32_t n) const {
  if (currRound == n) return currTurn == 0 && currLine == 0;
  if (n == 0 || currRound != n - 1 || currRound >= roundCount) return false;
  // What is left of hand n - 1, from the next line the cursor reads.
  const std::uint32_t groups = logs.turnGroupCount(currRound);
  std::uint32_t turn = currTurn;
  std::uint32_t line = currLine;
  if (turn < groups && line >= logs.lineCount(currRound, turn)) {
    turn = logs.nextFilledTurn(currRound, turn + 1);
    line = 0;
  }
  if (turn >= groups) return true;
  const bool lastLine = line + 1 == logs.lineCount(currRound, turn) && logs.nextFilledTurn(currRound, turn + 1) >= groups;
  return lastLine && line_kind::endsHand(split(logs.line(currRound, turn, line), ','));
}

void Subject::setRound(std::uint32_t n) {
  if (!ensureHand(n)) return;
  enterHand(n, false);
  run();
}

void Subject::turnJump(std::uint32_t hand, std::uint32_t t) {
  setRound(hand);
  if (t != 0 && t < logs.turnGroupCount(hand)) {
    // A turn the hand holds, or one it skips: stop at the first step that reaches it or
    // a later turn of the hand, never running on through later hands. A skipped turn is
    // its next turn that holds lines: the set-up leaves the cursor at turn 1 even in a
    // hand whose first turn line is numbered higher, which would end the jump a step early.
    const std::uint32_t target = logs.nextFilledTurn(hand, t);
    while (currRound == hand && currTurn < target && currTurn != 0) {
      if (!run()) break;
    }
  } else {
    while (currTurn != t && currTurn != 0) {
      if (!run()) break;
    }
  }
  run();
}

void Subject::setTurn(std::uint32_t t) {
  if (t >= turnCount) return;
  if (currRound >= roundCount) {
    // After the end there is no hand to restart; nothing is read.
    run();
    return;
  }
  turnJump(currRound, t);
}

Subject::Position Subject::position() const {
  if (usedUp_) return {stepHand_, stepIndex_, true};
  if (stepHand_ == kNoHand) return {0, 0, false};
  return {stepHand_, stepIndex_, false};
}

std::uint32_t Subject::currentHand() const {
  if (roundCount == 0) return kNoHand;
  if (stepHand_ != kNoHand && stepHand_ < roundCount) return stepHand_;
  return std::min(currRound, roundCount - 1);
}

void Subject::replayTo(const Position& to) {
  enterHand(to.hand, true);
  if (!run()) return;
  for (std::uint32_t i = 1; i < to.step; ++i) {
    if (!run()) return;
  }
  if (to.end) run();
}

namespace {
// Where nothing is written: the summary stream of a replay that must not print.
std::ostream& nowhere() {
  static std::ostream stream(nullptr);
  return stream;
}
}  // namespace

template <typename F>
auto Subject::onScratch(F&& f) {
  const auto cursor = std::make_tuple(currRound, currTurn, currLine, turnCount);
  const std::string wind = windText;
  const auto table = std::make_tuple(dealer, seats, currSeat, remainCount);
  const auto lastLine = std::make_tuple(lastLineNumber_, lastLineStart_, lastLineFromLog_);
  const auto step = std::make_tuple(stepHand_, stepIndex_, readHand_, usedUp_);
  const Player::DiscardRef latestDiscard = latestDiscard_;
  std::ostream* summary = summaryOut_;
  MessageSink sink = std::move(messageSink_);
  summaryOut_ = &nowhere();
  messageSink_ = [](const std::string&) {};
  std::array<std::unique_ptr<Player>, 4> kept;
  for (std::size_t i = 0; i < 4; ++i) {
    kept[i] = std::move(players[i]);
    players[i] = std::make_unique<Player>();
  }
  latestDiscard_ = {};

  auto result = f();

  players = std::move(kept);  // the scratch seats go, and with them any discard they held
  latestDiscard_ = latestDiscard;
  summaryOut_ = summary;
  messageSink_ = std::move(sink);
  std::tie(currRound, currTurn, currLine, turnCount) = cursor;
  windText = wind;
  std::tie(dealer, seats, currSeat, remainCount) = table;
  std::tie(lastLineNumber_, lastLineStart_, lastLineFromLog_) = lastLine;
  std::tie(stepHand_, stepIndex_, readHand_, usedUp_) = step;
  return result;
}

std::uint32_t Subject::stepCount(std::uint32_t h) {
  if (stepCounts_.size() != roundCount) stepCounts_.resize(roundCount, kUnknown);
  if (stepCounts_[h] != kUnknown) return stepCounts_[h];
  const std::uint32_t steps = onScratch([&] {
    std::uint32_t count = 0;
    enterHand(h, false);
    while (run() && stepHand_ == h) ++count;
    return count;
  });
  // (Counting may have taken in more hands.)
  if (stepCounts_.size() != roundCount) stepCounts_.resize(roundCount, kUnknown);
  stepCounts_[h] = steps;
  return steps;
}

std::vector<Subject::StepLine> Subject::handSteps(std::uint32_t h, std::uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (h >= roundCount) return {};
  return onScratch([&] {
    std::vector<StepLine> steps;
    std::uint32_t counted = 0;
    enterHand(h, false);
    while (run() && stepHand_ == h) {
      ++counted;
      if (steps.size() < kMaxListedSteps) {
        steps.push_back({static_cast<std::uint32_t>(lastLineStart_ >> 32), static_cast<std::uint32_t>(lastLineStart_),
                         lastLineNumber()});
      }
    }
    if (count != nullptr) *count = counted;
    return steps;
  });
}

std::pair<std::uint32_t, std::uint32_t> Subject::shownStep() const {
  if (stepHand_ == kNoHand || stepHand_ >= roundCount) return {roundCount, 0};
  return {stepHand_, stepIndex_};
}

bool Subject::goToStep(std::uint32_t h, std::uint32_t step) {
  if (h >= roundCount || step == 0 || step > stepCount(h)) return false;
  replayTo({h, step, false});
  return true;
}

std::optional<Subject::Position> Subject::findLine(std::uint32_t h, std::uint64_t line) {
  return onScratch([&]() -> std::optional<Position> {
    std::optional<Position> found;
    watchedLine_ = line;
    enterHand(h, false);
    for (;;) {
      watchedRead_ = false;
      const bool more = run();
      // A line read by the run that finds the log used up (a drawn-hand line at its
      // end) names that end.
      if (watchedRead_) found = more ? Position{stepHand_, stepIndex_, false} : position();
      if (!more || stepHand_ != h) break;
    }
    watchedLine_ = 0;
    return found;
  });
}

bool Subject::stepBack() {
  if (stepHand_ == kNoHand || stepHand_ >= roundCount) return false;
  Position to{stepHand_, stepIndex_, false};
  if (!usedUp_) {
    if (stepIndex_ > 1) {
      --to.step;
    } else {
      // The previous hand's last step; a hand without steps of its own is passed over.
      std::uint32_t g = stepHand_;
      while (g > 0 && stepCount(g - 1) == 0) --g;
      if (g == 0) return false;
      to = {g - 1, stepCount(g - 1), false};
    }
  }
  std::ostream* summary = summaryOut_;
  summaryOut_ = &nowhere();
  replayTo(to);
  summaryOut_ = summary;
  return true;
}

bool Subject::goToLine(std::uint64_t line) {
  // Every hand that may hold the line is indexed first.
  while (line != 0 && logs.indexedLines() < line && takeInHand()) {
  }
  if (line == 0 || roundCount == 0) return false;
  // Hands lie in file order: the line belongs to the last hand that starts at or before
  // it, or (when that hand's lines were sorted by turn) the one after.
  auto firstLine = [&](std::uint32_t h) { return logs.lineNumber(h, logs.nextFilledTurn(h, 0), 0); };
  std::uint32_t low = 0;
  std::uint32_t high = roundCount;
  while (low < high) {
    const std::uint32_t mid = low + (high - low) / 2;
    if (firstLine(mid) <= line) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  std::optional<Position> found;
  if (low > 0) found = findLine(low - 1, line);
  if (!found && low < roundCount) found = findLine(low, line);
  if (!found) return false;
  replayTo(*found);
  return true;
}

bool Subject::turnForward() {
  if (roundCount == 0 || currRound >= roundCount) return false;
  const std::uint32_t hand = currRound;
  const std::uint64_t t = std::uint64_t{currTurn} + 1;
  if (t < logs.turnGroupCount(hand)) {
    turnCount = logs.turnGroupCount(hand);
    turnJump(hand, static_cast<std::uint32_t>(t));
    return true;
  }
  if (ensureHand(hand + 1)) {
    replayTo({hand + 1, 1, false});
    return true;
  }
  // The last hand's last turn: on to its last step, if not there yet.
  const Position end{hand, stepCount(hand), false};
  if (end.step == 0 || !(position() < end)) return false;
  replayTo(end);
  return true;
}

bool Subject::turnBack() {
  const std::uint32_t current = currentHand();
  if (current == kNoHand) return false;
  const Position from = position();
  std::ostream* summary = summaryOut_;
  summaryOut_ = &nowhere();
  bool moved = false;
  // The box's value minus one, in this hand and then from the previous hand's last turn.
  // A turn whose jump lands no earlier (its only step runs into the next turn) gives way
  // to the turn before it; after a few such turns a step back is taken instead.
  std::uint32_t hand = current;
  std::uint32_t t = from.end || currRound >= roundCount ? logs.turnGroupCount(hand) : currTurn;
  int tries = 0;
  while (!moved && tries < 4) {
    if (t <= 1) {
      if (hand == 0) break;
      --hand;
      t = logs.turnGroupCount(hand);
      continue;
    }
    --t;
    if (logs.lineCount(hand, t) == 0) continue;
    ++tries;
    const std::uint32_t h = hand;
    const std::uint32_t turn = t;
    const Position landing = onScratch([&] {
      turnJump(h, turn);
      return position();
    });
    if (landing < from) {
      turnJump(h, turn);
      moved = true;
    }
  }
  summaryOut_ = summary;
  return moved || stepBack();
}

void Subject::goToHandStart() {
  const std::uint32_t hand = currentHand();
  if (hand == kNoHand) return;
  replayTo({hand, 1, false});
}

void Subject::goToHandEnd() {
  const std::uint32_t hand = currentHand();
  if (hand == kNoHand) return;
  replayTo({hand, std::max<std::uint32_t>(stepCount(hand), 1), false});
}
