#include "replay/subject.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <tuple>
#include <sstream>
#include <vector>

#include "replay/line_kind.h"
#include "tiles/tiles.h"
#include "tiles/words.h"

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
  // Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an
  // overlapping copy (a false -Wrestrict).
  if (line > 0) {
    text += ':';
    text += std::to_string(line);
  }
  text += ": ";
  text += text::printable(message, text::kMaxMessageBytes);
  if (messageSink_) {
    messageSink_(text);
  } else {
    std::cerr << text << '\n' << std::flush;
  }
}

void Subject::checkCodes(const Player& player, const Record& record, bool seatLine) const {
  if (!checkTileCodes_) return;
  for (const std::string& problem : player.recordCodeProblems(record, seatLine)) report(problem);
}

Subject::Record Subject::parseNextLog() {
  // Past the hands indexed so far, the log is read on by a hand.
  while (currRound < roundCount || (currRound == roundCount && takeInHand())) {
    if (currTurn >= logs.turnGroupCount(currRound)) {
      ++currRound;
      currTurn = 0;
      continue;
    }
    // The line and its turn group's count, asked for at once.
    std::uint32_t groupLines = 0;
    const std::string_view line = logs.line(currRound, currTurn, currLine, groupLines);
    if (currLine >= groupLines) {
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
      Player& player = *players[static_cast<std::size_t>(*seat)];
      // The check reads the hand the seat took in; its findings come first.
      const Player::Problems setUp = player.init(record.field(4), record.field(9));
      checkCodes(player, record, true);
      player.position = position;
      seats[static_cast<std::size_t>(position)] = *seat;
      setUpSeats_ |= 1u << *seat;
      // A seat set up afresh ends the claims on the discard before it.
      latestDiscard_ = {};
      for (const std::string& problem : setUp) report(problem);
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
  Player& player = *players[static_cast<std::size_t>(*seat)];
  // The check reads the hand the seat took in; its findings come first.
  const Player::Problems handProblems = player.setHand(record[4]);
  checkCodes(player, record, false);
  for (const std::string& problem : handProblems) report(problem);
  for (const std::string& problem : player.setDoor(record[5], record[6], record[7], record[8])) report(problem);
  for (const std::string& problem : player.setBonus(record[9])) report(problem);
  for (const std::string& problem : player.setState(record[2], record[3], latestDiscard_)) report(problem);
  if (record[2] == words::kDraw) {
    player.drawTile(record[3]);
    --remainCount;
  }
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

