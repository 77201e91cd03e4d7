#include "draw/cue_facts.h"

#include <optional>
#include <string_view>

#include "player/player.h"
#include "replay/line_kind.h"
#include "replay/subject.h"
#include "tiles/text.h"
#include "tiles/words.h"

namespace {

// How far the lines of a hand are searched for the line read last when the cursor does
// not point at it (the cursor goes back a line at an odd hand's start); a longer search
// gives up and shows the number alone.
constexpr std::uint32_t kMaxSearchedLines = 1u << 16;

// The hand the table shows: the cursor's, or the last one once the log is used up.
bool shownHand(const Subject& s, std::uint32_t& hand) {
  if (s.roundCount == 0) return false;
  hand = s.currRound < s.roundCount ? s.currRound : s.roundCount - 1;
  return true;
}

int seatNumber(std::string_view field) {
  const std::optional<std::int32_t> seat = text::parseDecimal(field);
  return seat && *seat >= 0 && *seat <= 3 ? *seat : -1;
}

void noteReady(std::string_view line, std::array<bool, 4>& ready) {
  // A ready declaration is an action record whose whole action word is the ready word.
  const text::Fields record = Subject::split(line, ',');
  if (record.size() < 3 || record.field(2) != words::kReady) return;
  const int seat = seatNumber(record.field(1));
  if (seat >= 0) ready[static_cast<std::size_t>(seat)] = true;
}

// A win record: the winner's seat, how it won (1 on a discard, 2 self-drawn) and its tile.
void noteWin(std::string_view line, std::array<int, 4>& kind, std::array<std::string, 4>& code) {
  const text::Fields record = Subject::split(line, ',');
  if (record.size() < 3) return;
  const std::string_view word = record.field(2);
  if (word != words::kWin && word != words::kSelfDrawnWin) return;
  const int seat = seatNumber(record.field(1));
  if (seat < 0) return;
  kind[static_cast<std::size_t>(seat)] = word == words::kWin ? 1 : 2;
  code[static_cast<std::size_t>(seat)] = std::string(record.field(3).substr(0, 2));
}

// Whether the cursor has read every line of hand `hand` that a step reads: none is left
// but a drawn-hand line, which is read with the line after it.
bool handReadThrough(const Subject& s, std::uint32_t hand) {
  if (s.currRound != hand) return s.currRound > hand;
  const GameLog& log = s.logs;
  const std::uint32_t groups = log.turnGroupCount(hand);
  std::uint32_t turn = s.currTurn;
  std::uint32_t index = s.currLine;
  for (int looked = 0; looked < 4 && turn < groups;) {
    if (index >= log.lineCount(hand, turn)) {
      turn = log.nextFilledTurn(hand, turn + 1);
      index = 0;
      continue;
    }
    if (!line_kind::endsHand(Subject::split(log.line(hand, turn, index), ','))) return false;
    ++index;
    ++looked;
  }
  return turn >= groups;
}

// The seat whose move comes next: after a discard nobody has claimed, the seat at the
// next table position (play goes East, South, West, North); after any other action, the
// seat that made it. None once the hand is won or scored, or before any action.
int seatToAct(const Subject& s, const CueFacts& facts) {
  if (s.currRound >= s.roundCount) return -1;
  const ReadLine last = lastReadLine(s);
  if (last.found) {
    const text::Fields record = Subject::split(last.text, ',');
    const std::string_view word = record.field(2);
    if (line_kind::namesTai(record) || line_kind::namesScore(record) || line_kind::endsHand(record) ||
        word == words::kWin || word == words::kSelfDrawnWin) {
      return -1;
    }
  }
  const int seat = s.currSeat;
  if (seat < 0 || seat > 3) return -1;
  if (facts.lastDiscardSeat == seat && !facts.lastDiscardTaken) {
    const std::int32_t position = s.players[static_cast<std::size_t>(seat)]->position;
    if (position < 0 || position > 3) return -1;
    const int next = s.seats[static_cast<std::size_t>((position + 1) % 4)];
    return next >= 0 && next <= 3 ? next : -1;
  }
  return seat;
}

void discardFacts(const Subject& s, CueFacts& facts) {
  const Player::DiscardRef& latest = s.latestDiscard();
  for (int seat = 0; seat < 4; ++seat) {
    const Player* p = s.players[static_cast<std::size_t>(seat)].get();
    if (latest.owner != p || latest.index >= p->discards.size()) continue;
    facts.lastDiscardSeat = seat;
    facts.lastDiscardIndex = latest.index;
    facts.lastDiscardTaken = p->discards[latest.index].taken;
  }
}

// Whether the cursor has read line `index` of turn group `turn` of the hand shown.
bool readByCursor(const Subject& s, std::uint32_t hand, std::uint32_t turn, std::uint32_t index) {
  if (s.currRound != hand) return s.currRound > hand;
  return turn < s.currTurn || (turn == s.currTurn && index < s.currLine);
}

}  // namespace

ReadLine lastReadLine(const Subject& s) {
  ReadLine read;
  read.number = s.lastLineNumber();
  std::uint32_t hand = 0;
  if (read.number == 0 || !shownHand(s, hand)) return read;
  const GameLog& log = s.logs;
  if (s.currRound < s.roundCount && s.currLine > 0 &&
      log.lineNumber(s.currRound, s.currTurn, s.currLine - 1) == read.number) {
    read.text = std::string(log.line(s.currRound, s.currTurn, s.currLine - 1));
    read.found = true;
    return read;
  }
  // Not where the cursor points: look through the hand shown.
  std::uint32_t searched = 0;
  const std::uint32_t groups = log.turnGroupCount(hand);
  for (std::uint32_t turn = log.nextFilledTurn(hand, 0); turn < groups; turn = log.nextFilledTurn(hand, turn + 1)) {
    const std::uint32_t lines = log.lineCount(hand, turn);
    for (std::uint32_t i = 0; i < lines; ++i) {
      if (++searched > kMaxSearchedLines) return read;
      if (log.lineNumber(hand, turn, i) == read.number) {
        read.text = std::string(log.line(hand, turn, i));
        read.found = true;
        return read;
      }
    }
  }
  return read;
}

CueFacts cueFacts(const Subject& subject) {
  CueTracker tracker;
  return tracker.facts(subject);
}

CueFacts CueTracker::facts(const Subject& s) {
  CueFacts facts;
  discardFacts(s, facts);
  facts.seatToAct = seatToAct(s, facts);

  std::uint32_t hand = 0;
  if (!shownHand(s, hand)) {
    hand_ = UINT32_MAX;
    return facts;
  }
  const GameLog& log = s.logs;
  // Start the hand afresh unless it is the same hand and the cursor has still read the
  // line read last here (a step back or another log undoes what was read).
  const bool resume = hand == hand_ && (!scanned_ || (readByCursor(s, hand, lastTurn_, lastIndex_) &&
                                                      log.lineNumber(hand, lastTurn_, lastIndex_) == lastNumber_));
  if (!resume) {
    hand_ = hand;
    scanned_ = false;
    ready_ = {};
    winKind_ = {};
    winCode_ = {};
  }
  const std::uint32_t groups = log.turnGroupCount(hand);
  std::uint32_t turn = scanned_ ? lastTurn_ : log.nextFilledTurn(hand, 0);
  std::uint32_t index = scanned_ ? lastIndex_ + 1 : 0;
  while (turn < groups) {
    if (index >= log.lineCount(hand, turn)) {
      turn = log.nextFilledTurn(hand, turn + 1);
      index = 0;
      continue;
    }
    if (!readByCursor(s, hand, turn, index)) break;
    noteReady(log.line(hand, turn, index), ready_);
    noteWin(log.line(hand, turn, index), winKind_, winCode_);
    scanned_ = true;
    lastTurn_ = turn;
    lastIndex_ = index;
    ++index;
  }
  if (scanned_) lastNumber_ = log.lineNumber(hand, lastTurn_, lastIndex_);
  facts.ready = ready_;
  bool won = false;
  for (std::size_t seat = 0; seat < 4; ++seat) {
    if (winKind_[seat] == 0) continue;
    won = true;
    const Player& winner = *s.players[seat];
    tiles::Tile& tile = facts.winningTile[seat];
    if (!winCode_[seat].empty()) {
      tile = tiles::Tile::fromCode(winCode_[seat]);
    } else if (winKind_[seat] == 1) {
      // On a discard the record does not name: the latest discard.
      const Player::DiscardRef& latest = s.latestDiscard();
      if (latest.owner != nullptr && latest.index < latest.owner->discards.size()) {
        tile = latest.owner->discards[latest.index].tile;
      }
    } else if (!winner.hand.empty()) {
      // Self-drawn: the hand lists the tile drawn last.
      tile = winner.hand.back();
    }
  }
  facts.handOver = won || handReadThrough(s, hand);
  return facts;
}
