#include "replay/subject.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "tiles/tiles.h"
#include "tiles/words.h"

namespace morvane {
Subject* morvane = nullptr;
}  // namespace morvane

namespace {

// A number right-aligned in a field of `width` characters; a longer number is whole.
std::string padded(std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

std::string dealerAnnotation(std::int32_t runCount) {
  const std::string n = std::to_string(runCount);
  std::string text(words::kDealerRun);
  text += n;
  text += words::kPull;
  text += n;
  return text;
}

}  // namespace

Subject::Subject(const std::string& fileName, MessageSink sink, GameLog::FindingSink loaderSink)
    : fileName_(fileName), summaryOut_(&std::cout), messageSink_(std::move(sink)) {
  createPlayers();
  const GameLog::LoadResult result = logs.loadFile(fileName, loaderSink ? loaderSink : loaderNotice());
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
      lastLineNumber_ = finding.line;
      lastLineFromLog_ = false;
      report(finding.message);
    }
  };
}

Subject& Subject::getInstance(const std::string& fileName) {
  static Subject subject(fileName);
  return subject;
}

void Subject::createPlayers() {
  for (auto& player : players) player = std::make_unique<Player>();
}

void Subject::finishLoading() {
  roundCount = logs.handCount();
  turnCount = roundCount > 0 ? logs.turnGroupCount(0) : 0;
  lastLineNumber_ = 0;
  lastLineFromLog_ = false;
}

void Subject::parse(std::istream& in) {
  const GameLog::LoadResult result = logs.load(in, loaderNotice(), fileName_);
  loadProblem_ = text::printable(result.problem);
  loadStatus_ = result.status;
  finishLoading();
}

std::uint64_t Subject::lastLineNumber() const {
  return lastLineFromLog_ ? logs.lineNumberAt(lastLineStart_) : lastLineNumber_;
}

void Subject::report(const std::string& message) const {
  // Fields quoted in a message can be any bytes and any length: no control byte is
  // written raw, and a message stays a line of reasonable length.
  std::string text = text::printable(fileName_);
  const std::uint64_t line = lastLineNumber();
  if (line > 0) text += ":" + std::to_string(line);
  text += ": " + text::printable(message, kMaxMessageBytes);
  if (messageSink_) {
    messageSink_(text);
  } else {
    std::cerr << text << '\n' << std::flush;
  }
}

void Subject::checkCodes(const Record& record, bool seatLine) const {
  if (!checkTileCodes_) return;
  auto isCode = [](std::string_view code) {
    for (std::string_view known : tiles::kCodes) {
      if (code == known) return true;
    }
    return false;
  };
  // Only what a seat keeps is checked: a hand of millions of junk codes is said to be
  // cut by the seat, not listed code by code.
  const text::Fields hand = text::splitWords(record.field(4));
  for (std::size_t i = 0; i < std::min(hand.size(), Player::kMaxEntries); ++i) {
    if (!isCode(hand[i])) report("hand holds \"" + std::string(hand[i]) + "\", which is no tile code");
  }
  const text::Fields bonus = text::splitWords(record.field(9));
  for (std::size_t i = 0; i < std::min(bonus.size(), Player::kMaxEntries); ++i) {
    if (bonus[i].size() != 1 || bonus[i][0] < '0' || bonus[i][0] > '7') {
      report("bonus list holds \"" + std::string(bonus[i]) + "\", which is no bonus rank 0 to 7");
    }
  }
  if (!seatLine && (record.field(2) == words::kDraw || record.field(2) == words::kDiscard) && !isCode(record.field(3))) {
    report("tile \"" + std::string(record.field(3)) + "\" of the draw or discard is no tile code");
  }
}

Subject::Record Subject::parseNextLog() {
  while (currRound < roundCount) {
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
    lastLineStart_ = logs.lineStart(currRound, currTurn, currLine);
    lastLineFromLog_ = true;
    std::string_view line = logs.line(currRound, currTurn, currLine);
    ++currLine;
    return split(line, ',');
  }
  return {};
}

bool Subject::run() {
  Record record = parseNextLog();
  if (record.empty()) return false;
  if (record[0] == words::kDrawnHand) {
    record = parseNextLog();
    if (record.empty()) return false;
  }
  if (record.size() >= 2 && text::contains(record[1], words::kWind)) record = setUpHand(record);
  action(record);
  return true;
}

Subject::Record Subject::setUpHand(const Record& header) {
  // The turn group the header came from: group 0 in any log that follows the format.
  const std::uint32_t headerTurn = currTurn;
  windText.assign(header[1]);
  if (header.size() < 5) report("hand header has " + std::to_string(header.size()) + " fields, 5 needed");
  // A dealer or East seat that cannot be read names no seat; a run count, none.
  auto number = [&](std::size_t i, const char* what, std::int32_t fallback) {
    if (i >= header.size()) return fallback;
    auto value = text::parseDecimal(header[i]);
    if (!value) {
      report(std::string("hand header's ") + what + " \"" + std::string(header[i]) + "\" is not a number");
      return fallback;
    }
    return *value;
  };
  dealer = {number(2, "dealer seat", -1), number(3, "dealer run count", 0)};
  const std::int32_t eastSeat = number(4, "East seat", -1);

  Record record = parseNextLog();
  remainCount = 64;
  for (int position = 0; position < 4; ++position) {
    auto seat = record.size() >= 2 ? text::parseDecimal(record[1]) : std::nullopt;
    if (record.empty()) {
      report("log ends before the hand's four seat lines");
    } else if (!seat || *seat < 0 || *seat > 3) {
      report("seat line's seat \"" + std::string(record.field(1)) + "\" is not 0 to 3; position " +
             std::to_string(position) + " keeps its seat");
    } else {
      if (record.size() < 10) {
        report("seat line has " + std::to_string(record.size()) + " fields, 10 needed; missing fields read as empty");
      }
      checkCodes(record, true);
      Player& player = *players[static_cast<std::size_t>(*seat)];
      player.position = position;
      seats[static_cast<std::size_t>(position)] = *seat;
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
  if (record.size() < 3) return;
  if (record[2] == words::kReady) return;
  if (record[0] == words::kTai) {
    countResult(record);
    return;
  }
  if (record[0] == words::kScore) {
    applyScore(record);
    return;
  }
  if (record.size() < 10) {
    report("action record has " + std::to_string(record.size()) + " fields, 10 needed; skipped");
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
  for (const std::string& problem : player.setState(record[2], record[3])) report(problem);
  if (record[2] == words::kDraw) {
    player.drawTile(record[3]);
    --remainCount;
  }
}

void Subject::applyScore(const Record& record) {
  std::array<std::int32_t, 4> scores{};
  for (std::size_t s = 0; s < 4; ++s) {
    auto value = text::parseDecimal(record.field(1 + s));
    if (!value) {
      report(record.size() < 5 ? "score record has " + std::to_string(record.size()) + " fields, 5 needed; skipped"
                               : "score record's score \"" + std::string(record[1 + s]) + "\" is not a number; skipped");
      return;
    }
    scores[s] = *value;
  }
  for (std::size_t s = 0; s < 4; ++s) {
    players[s]->creditDelta = std::int64_t{scores[s]} - players[s]->credit;
    players[s]->credit = scores[s];
  }
}

void Subject::countResult(const Record& record) {
  // A tai record followed by further tai records (several winners) is read as a chain:
  // the record after each one is interpreted before its summary line, so the innermost
  // line comes out first. Done with a list rather than recursion, so that a log of many
  // tai lines in a row cannot exhaust the stack.
  struct Result {
    std::int64_t tai;
    std::string scoring;
  };
  std::vector<Result> pending;
  Record current = record;
  while (true) {
    auto base = text::parseDecimal(current.field(1));
    auto total = text::parseDecimal(current.field(3));
    if (current.size() < 6 || !base || !total) {
      report(current.size() < 6 ? "tai record has " + std::to_string(current.size()) + " fields, 6 needed; skipped"
                                : "tai record's base or total tai is not a number; skipped");
      break;
    }
    Result result{*base, std::string(current[5])};
    const std::int32_t runCount = dealer.second;
    if (text::contains(result.scoring, words::kSelfDrawnWin)) {
      const std::int64_t extra = std::int64_t{*total} - 3 * std::int64_t{*base};
      if (extra != 0 && !text::contains(result.scoring, words::kDealer) && runCount != 0) {
        result.scoring += dealerAnnotation(runCount);
        result.tai = *base + extra;
      }
    } else if (*base != *total) {
      result.tai = *total;
      if (runCount != 0) result.scoring += dealerAnnotation(runCount);
    }
    pending.push_back(std::move(result));

    Record next = parseNextLog();
    if (next.size() >= 3 && next[2] != words::kReady && next[0] == words::kTai) {
      current = std::move(next);
      continue;
    }
    action(next);
    break;
  }

  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    std::string line(words::kHandPrefix);
    line += std::to_string(std::uint64_t{currRound} + 1);
    line += words::kHandSuffix;
    for (const auto& player : players) line += padded(player->creditDelta, 4);
    line += words::kSeatPrefix;
    line += std::to_string(currSeat);
    line += words::kTaiPrefix;
    line += padded(it->tai, 3);
    line += "  ";
    line += it->scoring;
    *summaryOut_ << line << '\n' << std::flush;
  }
}

void Subject::setRound(std::uint32_t n) {
  if (n >= roundCount) return;
  turnCount = logs.turnGroupCount(n);
  if (n == 0) {
    currRound = 0;
    currTurn = 0;
    currLine = 0;
    for (auto& player : players) player->credit = 0;
    run();
    return;
  }
  currRound = n - 1;
  currTurn = logs.turnGroupCount(currRound) - 1;
  currLine = logs.lineCount(currRound, currTurn) - 1;
  Record last = parseNextLog();
  if (!last.empty() && last[0] == words::kScore) {
    std::array<std::int32_t, 4> scores{};
    bool readable = true;
    for (std::size_t s = 0; s < 4 && readable; ++s) {
      auto value = text::parseDecimal(last.field(1 + s));
      readable = value.has_value();
      if (value) scores[s] = *value;
    }
    if (readable) {
      for (std::size_t s = 0; s < 4; ++s) players[s]->credit = scores[s];
    } else {
      report("score record cannot be read; the scores stay as they were");
    }
  }
  run();
}

void Subject::setTurn(std::uint32_t t) {
  if (t >= turnCount) return;
  setRound(currRound);
  while (currTurn != t && currTurn != 0) {
    render();
    if (!run()) break;
  }
  run();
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

void Subject::render() {
  for (auto& player : players) player->update();
}

bool Subject::stepBack() { return false; }
bool Subject::goToLine(std::uint64_t) { return false; }
bool Subject::turnForward() { return false; }
bool Subject::turnBack() { return false; }
void Subject::goToHandStart() {}
void Subject::goToHandEnd() {}
GameLog::LoadResult Subject::open(const std::string&) { return {}; }
