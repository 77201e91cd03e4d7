#include "replay/subject.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <iterator>
#include <optional>
#include <tuple>
#include <sstream>
#include <vector>

#include "replay/line_kind.h"
#include "replay/scoring.h"
#include "tiles/tiles.h"
#include "tiles/words.h"

namespace {

// A number right-aligned in a field of `width` characters; a longer number is whole.
std::string padded(std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace

namespace {
GameLog::LoadOptions loadOptions(Subject::Indexing indexing) {
  GameLog::LoadOptions options;
  if (indexing != Subject::Indexing::kWhole) options.hands = 1;
  options.follow = indexing == Subject::Indexing::kFollow;
  return options;
}
}  // namespace

Subject::Subject(const std::string& fileName, MessageSink sink, GameLog::FindingSink loaderSink, Indexing indexing)
    : fileName_(fileName), indexing_(indexing), summaryOut_(&std::cout), messageSink_(std::move(sink)) {
  createPlayers();
  const GameLog::LoadResult result =
      logs.loadFile(fileName, loaderSink ? loaderSink : loaderNotice(), loadOptions(indexing));
  if (result.status == GameLog::LoadResult::Status::kUnreadable) std::cerr << "Open file error!" << std::endl;
  loadProblem_ = text::printable(result.problem);
  loadStatus_ = result.status;
  finishLoading();
}

Subject::Subject(std::string name, std::string bytes, MessageSink sink)
    : fileName_(std::move(name)), summaryOut_(&std::cout), messageSink_(std::move(sink)) {
  createPlayers();
  const GameLog::LoadResult result = logs.load(bytes, loaderNotice(), fileName_);
  loadProblem_ = text::printable(result.problem);
  loadStatus_ = result.status;
  finishLoading();
}

GameLog::FindingSink Subject::loaderNotice() {
  return [this](const GameLog::Finding& finding) {
    if (!finding.definedDrop) {
      // Indexed on demand, a finding comes in the middle of a replay: the line read
      // last is the replay's again afterwards.
      const auto kept = std::make_tuple(lastLineNumber_, lastLineFromLog_);
      lastLineNumber_ = finding.line;
      lastLineFromLog_ = false;
      report(finding.message);
      std::tie(lastLineNumber_, lastLineFromLog_) = kept;
    }
  };
}

void Subject::syncHands() {
  // Only grows: a hand found changed on disk ends the replay by reading as empty.
  const std::uint32_t known = logs.handCount();
  if (known <= roundCount) return;
  // The last hand's steps may run into the hand after it.
  if (roundCount > 0 && roundCount - 1 < stepCounts_.size()) stepCounts_[roundCount - 1] = kUnknown;
  const bool first = roundCount == 0;
  roundCount = known;
  if (first && stepHand_ == kNoHand && currRound == 0) turnCount = logs.turnGroupCount(0);
}

bool Subject::takeInHand() {
  if (logs.atEnd()) return false;
  const std::uint32_t before = roundCount;
  logs.ensureHands(roundCount + 1);
  syncHands();
  return roundCount > before;
}

std::uint32_t Subject::takeInMore(std::uint64_t budget) {
  logs.indexMore(budget);
  syncHands();
  return roundCount;
}

bool Subject::ensureHand(std::uint32_t n) {
  if (n >= roundCount && !logs.atEnd()) {
    logs.ensureHands(n + 1);
    syncHands();
  }
  return n < roundCount;
}

void Subject::indexAll() {
  logs.indexAll();
  syncHands();
}

void Subject::finishInput() {
  logs.finishInput();
  syncHands();
}

void Subject::createPlayers() {
  latestDiscard_ = {};
  for (std::size_t s = 0; s < players.size(); ++s) {
    players[s] = std::make_unique<Player>();
    players[s]->credit = startScores_[s];
  }
}

void Subject::finishLoading() {
  roundCount = logs.handCount();
  turnCount = roundCount > 0 ? logs.turnGroupCount(0) : 0;
  lastLineNumber_ = 0;
  lastLineFromLog_ = false;
}

void Subject::parse(std::istream& in) {
  const GameLog::LoadResult result = logs.load(in, loaderNotice(), fileName_);
  scoringHands_.clear();
  loadProblem_ = text::printable(result.problem);
  loadStatus_ = result.status;
  finishLoading();
}

std::uint64_t Subject::lastLineNumber() const {
  if (!lastLineFromLog_) return lastLineNumber_;
  // The line's turn group and place there, in hand readHand_ (see parseNextLog).
  return logs.lineNumber(readHand_, static_cast<std::uint32_t>(lastLineStart_ >> 32),
                         static_cast<std::uint32_t>(lastLineStart_));
}

std::string_view Subject::lastLineText() const {
  if (!lastLineFromLog_) return {};
  return logs.line(readHand_, static_cast<std::uint32_t>(lastLineStart_ >> 32),
                   static_cast<std::uint32_t>(lastLineStart_));
}

void Subject::report(const std::string& message) const {
  // Fields quoted in a message can be any bytes and any length: no control byte is
  // written raw, and a message stays a line of reasonable length.
  std::string text = text::printable(fileName_);
  const std::uint64_t line = lastLineNumber();
  if (line > 0) text += ":" + std::to_string(line);
  text += ": " + text::printable(message, text::kMaxMessageBytes);
  if (messageSink_) {
    messageSink_(text);
  } else {
    std::cerr << text << '\n' << std::flush;
  }
}

void Subject::checkCodes(const Record& record, bool seatLine) const {
  if (!checkTileCodes_) return;
  for (const std::string& problem : Player::codeProblems(record, seatLine)) report(problem);
}

Subject::Record Subject::parseNextLog() {
  // Past the hands indexed so far, the log is read on by a hand.
  while (currRound < roundCount || (currRound == roundCount && takeInHand())) {
    if (currTurn >= logs.turnGroupCount(currRound)) {
      ++currRound;
      currTurn = 0;
      continue;
    }
    if (currLine >= logs.lineCount(currRound, currTurn)) {
      // Empty turn groups are passed over in one move.
      currTurn = logs.nextFilledTurn(currRound, currTurn + 1);
      currLine = 0;
      continue;
    }
    // Where the line lies, for its number to be looked up only when a message needs it:
    // its turn group and its place there (the hand is readHand_).
    lastLineStart_ = std::uint64_t{currTurn} << 32 | currLine;
    lastLineFromLog_ = true;
    readHand_ = currRound;
    if (watchedLine_ != 0 && logs.lineNumber(currRound, currTurn, currLine) == watchedLine_) watchedRead_ = true;
    std::string_view line = logs.line(currRound, currTurn, currLine);
    ++currLine;
    return split(line, ',');
  }
  return {};
}

bool Subject::run() {
  // The tile just drawn and the action picture belong to the step that set them.
  for (auto& player : players) player->clearOneShots();
  setUpSeats_ = 0;
  Record record = parseNextLog();
  if (line_kind::endsHand(record)) record = parseNextLog();
  usedUp_ = record.empty();
  if (usedUp_) return false;
  if (line_kind::opensHand(record)) record = setUpHand(record);
  action(record);
  // Steps are counted within the hand of the last line they read.
  if (readHand_ == stepHand_) {
    ++stepIndex_;
  } else {
    stepHand_ = readHand_;
    stepIndex_ = 1;
  }
  return true;
}

Subject::Record Subject::setUpHand(const Record& header) {
  // The turn group the header came from: group 0 in any log that follows the format.
  const std::uint32_t headerTurn = currTurn;
  windText.assign(header[1]);
  for (const std::string& problem : line_kind::headerProblems(header)) report(problem);
  // A dealer or East seat that cannot be read names no seat; a run count, none.
  auto number = [&](std::size_t i, std::int32_t fallback) {
    return i < header.size() ? text::parseDecimal(header[i]).value_or(fallback) : fallback;
  };
  dealer = {number(2, -1), number(3, 0)};
  const std::int32_t eastSeat = number(4, -1);

  Record record = parseNextLog();
  remainCount = tiles::kWallTiles;
  for (int position = 0; position < 4; ++position) {
    auto seat = record.size() >= 2 ? text::parseDecimal(record[1]) : std::nullopt;
    if (record.empty()) {
      report("log ends before the hand's four seat lines");
    } else if (!seat || *seat < 0 || *seat > 3) {
      report("seat line's seat \"" + std::string(record.field(1)) + "\" is not 0 to 3; position " +
             std::to_string(position) + " keeps its seat");
    } else {
      if (const std::string problem = line_kind::seatSizeProblem(record); !problem.empty()) report(problem);
      checkCodes(record, true);
      Player& player = *players[static_cast<std::size_t>(*seat)];
      player.position = position;
      seats[static_cast<std::size_t>(position)] = *seat;
      setUpSeats_ |= 1u << *seat;
      // A seat set up afresh ends the claims on the discard before it.
      latestDiscard_ = {};
      for (const std::string& problem : player.init(record.field(4), record.field(9))) report(problem);
      remainCount -= player.getBonusCnt();
    }
    record = parseNextLog();
  }

  int east = 4;
  for (int p = 0; p < 4; ++p) {
    if (seats[static_cast<std::size_t>(p)] == eastSeat) {
      east = p;
      break;
    }
  }
  for (int k = 0; k < 4; ++k) players[static_cast<std::size_t>(seats[static_cast<std::size_t>((east + k) % 4)])]->wind = k;
  // The cursor goes back to turn 1 after a set-up. Not when the set-up ran past the log's
  // last line (that would put the cursor in no hand), and not for a header-like line
  // filed under a later turn: going back would read that line again, set up again, and
  // replay the same lines for ever.
  if (currRound < roundCount && headerTurn == 0) currTurn = 1;
  return record;
}

void Subject::action(const Record& record) {
  switch (line_kind::recordKind(record)) {
    case line_kind::Record::kShort:
    case line_kind::Record::kReady:
      return;
    case line_kind::Record::kTai:
      countResult(record);
      return;
    case line_kind::Record::kScore:
      applyScore(record);
      return;
    case line_kind::Record::kAction:
      break;
  }
  if (const std::string problem = line_kind::actionSizeProblem(record); !problem.empty()) {
    report(problem);
    return;
  }
  auto seat = text::parseDecimal(record[1]);
  if (!seat || *seat < 0 || *seat > 3) {
    report("action record's seat \"" + std::string(record[1]) + "\" is not 0 to 3; skipped");
    return;
  }
  currSeat = *seat;
  checkCodes(record, false);
  Player& player = *players[static_cast<std::size_t>(*seat)];
  for (const std::string& problem : player.setHand(record[4])) report(problem);
  for (const std::string& problem : player.setDoor(record[5], record[6], record[7], record[8])) report(problem);
  for (const std::string& problem : player.setBonus(record[9])) report(problem);
  for (const std::string& problem : player.setState(record[2], record[3], latestDiscard_)) report(problem);
  if (record[2] == words::kDraw) {
    player.drawTile(record[3]);
    --remainCount;
  }
}

std::optional<Subject::Scores> Subject::readScores(const Record& record, bool tell) {
  // What action() hands to applyScore, and nothing else.
  if (line_kind::recordKind(record) != line_kind::Record::kScore) return std::nullopt;
  Scores scores{};
  for (std::size_t s = 0; s < 4; ++s) {
    auto value = text::parseDecimal(record.field(1 + s));
    if (!value) {
      if (tell) {
        report(record.size() < 5 ? "score record has " + std::to_string(record.size()) + " fields, 5 needed; skipped"
                                 : "score record's score \"" + std::string(record[1 + s]) + "\" is not a number; skipped");
      }
      return std::nullopt;
    }
    scores[s] = *value;
  }
  return scores;
}

void Subject::applyScore(const Record& record) {
  const std::optional<Scores> scores = readScores(record, true);
  if (!scores) return;
  for (std::size_t s = 0; s < 4; ++s) {
    players[s]->creditDelta = std::int64_t{(*scores)[s]} - players[s]->credit;
    players[s]->credit = (*scores)[s];
  }
}

void Subject::countResult(const Record& record) {
  // A tai record followed by further tai records (several winners) is read as a chain:
  // the record after each one is interpreted before its summary line, so the innermost
  // line comes out first. Done with a list rather than recursion, so that a log of many
  // tai lines in a row cannot exhaust the stack.
  // Each tai record waiting for its line costs 12 bytes and its scoring text's: a chain
  // of millions of them stays within the size of its lines.
  struct Pending {
    std::int32_t base;
    std::int32_t total;
    std::uint32_t textEnd;  // in `texts`, where the one before it ends its own
  };
  std::deque<Pending> pending;
  std::string texts;
  Record current = record;
  while (true) {
    auto base = text::parseDecimal(current.field(1));
    auto total = text::parseDecimal(current.field(3));
    if (current.size() < 6 || !base || !total) {
      report(current.size() < 6 ? "tai record has " + std::to_string(current.size()) + " fields, 6 needed; skipped"
                                : "tai record's base or total tai is not a number; skipped");
      break;
    }
    // (A hand holds at most 3 GiB of lines: the texts' ends fit 32 bits.)
    texts.append(current[5]);
    pending.push_back({*base, *total, static_cast<std::uint32_t>(texts.size())});

    Record next = parseNextLog();
    if (line_kind::recordKind(next) == line_kind::Record::kTai) {
      current = std::move(next);
      continue;
    }
    action(next);
    break;
  }

  for (std::size_t i = pending.size(); i-- > 0;) {
    const std::uint32_t textBegin = i == 0 ? 0 : pending[i - 1].textEnd;
    const scoring::SummaryTai shown = scoring::summaryTai(
        pending[i].base, pending[i].total, std::string_view(texts).substr(textBegin, pending[i].textEnd - textBegin),
        dealer.second);
    std::string line(words::kHandPrefix);
    line += std::to_string(std::uint64_t{currRound} + 1);
    line += words::kHandSuffix;
    for (const auto& player : players) line += padded(player->creditDelta, 4);
    line += words::kSeatPrefix;
    line += std::to_string(currSeat);
    line += words::kTaiPrefix;
    line += padded(shown.tai, 3);
    line += "  ";
    line += shown.text;
    *summaryOut_ << line << '\n' << std::flush;
  }
}

std::optional<Subject::Scores> Subject::handScores(std::uint32_t g) {
  // A hand's score record closes it: its last line.
  const std::uint32_t groups = logs.turnGroupCount(g);
  if (groups == 0) return std::nullopt;
  const std::uint32_t lineCount = logs.lineCount(g, groups - 1);
  if (lineCount == 0) return std::nullopt;
  return readScores(split(logs.line(g, groups - 1, lineCount - 1), ','), false);
}

std::uint32_t Subject::scoringHandBefore(std::uint32_t n) {
  if (n == 0 || n > roundCount) return kNoHand;
  // Hands are only ever added: what is known of the earlier ones stays true.
  if (scoringHands_.size() != roundCount) scoringHands_.resize(roundCount, kUnknown);
  // Walk back over the hands that end without a score (drawn hands) to the nearest one
  // known or scoring, then note the answer for every hand passed.
  std::uint32_t g = n;
  std::uint32_t found = kNoHand;
  while (g > 0) {
    if (g < roundCount && scoringHands_[g] != kUnknown) {
      found = scoringHands_[g];
      break;
    }
    if (handScores(g - 1)) {
      found = g - 1;
      break;
    }
    --g;
  }
  for (std::uint32_t k = n; k >= g && k > 0; --k) {
    if (k < roundCount) scoringHands_[k] = found;
  }
  return found;
}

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

std::string Subject::replayState() const {
  std::string out;
  text::appendSized(out, windText);
  text::appendBytes(out, dealer.first);
  text::appendBytes(out, dealer.second);
  for (std::int32_t seat : seats) text::appendBytes(out, seat);
  text::appendBytes(out, currSeat);
  text::appendBytes(out, remainCount);
  // The latest discard at the table, by the seat that holds it.
  std::int32_t owner = -1;
  for (std::size_t s = 0; s < 4; ++s) {
    if (latestDiscard_.owner == players[s].get()) owner = static_cast<std::int32_t>(s);
  }
  text::appendBytes(out, owner);
  text::appendBytes(out, owner < 0 ? std::size_t{0} : latestDiscard_.index);
  for (const auto& player : players) player->appendReplayState(out);
  return out;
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

void Subject::resetReplay() {
  currRound = 0;
  currTurn = 0;
  currLine = 0;
  windText.clear();
  createPlayers();
  dealer = {0, 0};
  seats = {0, 0, 0, 0};
  currSeat = -1;
  remainCount = tiles::kWallTiles;
  stepHand_ = kNoHand;
  stepIndex_ = 0;
  readHand_ = kNoHand;
  usedUp_ = false;
  stepCounts_.clear();
}

GameLog::LoadResult Subject::open(const std::string& fileName) {
  // Messages about the new log's lines name the new file.
  const std::string previousName = fileName_;
  const auto lastLine = std::make_tuple(lastLineNumber_, lastLineStart_, lastLineFromLog_);
  fileName_ = fileName;
  GameLog fresh;
  GameLog::LoadResult result = fresh.loadFile(fileName, loaderNotice(), loadOptions(indexing_));
  result.problem = text::printable(result.problem);
  if (!result) {
    if (result.status == GameLog::LoadResult::Status::kUnreadable) std::cerr << "Open file error!" << std::endl;
    fileName_ = previousName;
    std::tie(lastLineNumber_, lastLineStart_, lastLineFromLog_) = lastLine;
    return result;
  }
  logs = std::move(fresh);
  // What was noted of the old log's hands; the replay's own state goes below.
  scoringHands_.clear();
  loadProblem_.clear();
  loadStatus_ = result.status;
  resetReplay();
  finishLoading();
  return result;
}

GameLog::LoadResult Subject::reload(bool& samePlace) {
  samePlace = false;
  const Position was = position();
  const bool started = stepHand_ != kNoHand;
  const std::uint64_t line = lastLineNumber();
  GameLog::LoadResult result = open(fileName_);
  if (!result || !started || roundCount == 0) return result;
  auto same = [&](const Position& p) { return !(p < was) && !(was < p); };
  if (line != 0 && goToLine(line) && same(position())) {
    samePlace = true;
    return result;
  }
  // Else the latest step of the log as it is now that is not past the old one.
  ensureHand(was.hand);
  const std::uint32_t hand = std::min(was.hand, roundCount - 1);
  const std::uint32_t steps = std::max<std::uint32_t>(stepCount(hand), 1);
  replayTo({hand, hand == was.hand ? std::clamp<std::uint32_t>(was.step, 1, steps) : steps, false});
  return result;
}

std::array<std::string, 4> Subject::getCredit() const {
  std::array<std::string, 4> texts;
  for (std::size_t i = 0; i < 4; ++i) texts[i] = std::to_string(players[static_cast<std::size_t>(seats[i])]->credit);
  return texts;
}

std::array<std::string, 4> Subject::getDealer() const {
  std::array<std::string, 4> marks;
  for (std::size_t k = 0; k < 4; ++k) {
    if (seats[k] != dealer.first) continue;
    if (dealer.second == 0) {
      marks[k] = words::kDealerMark;
    } else {
      marks[k] = std::string(words::kDealerMarkRun) + std::to_string(dealer.second);
    }
    break;
  }
  return marks;
}

