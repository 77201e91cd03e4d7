#pragma once
// The log's lines as the audit reads them: one record (a line and its fields, its line
// number, hand and turn group), and a cursor that walks the lines in the order the
// viewer replays them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/game_log.h"
#include "tiles/text.h"

namespace audit {

// One line as the replay reads it.
struct Record {
  std::string line;
  text::Fields fields;
  std::uint64_t number = 0;
  std::uint32_t hand = UINT32_MAX;
  std::uint32_t group = 0;
  bool firstOfHand = false;  // the first record the cursor gave of its hand
  Record() = default;
  // The fields look into `line`: a copy splits its own line.
  Record(const Record& o)
      : line(o.line), number(o.number), hand(o.hand), group(o.group), firstOfHand(o.firstOfHand) {
    resplit(o);
  }
  Record& operator=(const Record& o) {
    if (this != &o) {
      line = o.line;
      number = o.number;
      hand = o.hand;
      group = o.group;
      firstOfHand = o.firstOfHand;
      resplit(o);
    }
    return *this;
  }
  void resplit(const Record& o) { fields = o.fields.empty() ? text::Fields{} : text::splitAll(line, ','); }
  bool empty() const { return fields.empty(); }
  std::size_t size() const { return fields.size(); }
  std::string_view operator[](std::size_t i) const { return fields[i]; }
  std::string_view field(std::size_t i) const { return fields.field(i); }
};

// Walks the log's lines in the order the viewer replays them.
class Cursor {
 public:
  // From the first line of hand `firstHand` to the last one before hand `endHand`.
  explicit Cursor(const GameLog& log, std::uint32_t firstHand = 0, std::uint32_t endHand = UINT32_MAX)
      : log_(log), hands_(std::min(log.handCount(), endHand)), hand_(firstHand) {}
  // The next line, or an empty record at the end.
  bool next(Record& record);
  // After a hand's set-up the replay goes on at turn 1.
  void toTurnOne() {
    if (hand_ < hands_) turn_ = 1;
  }
  std::uint32_t hand() const { return hand_; }

 private:
  const GameLog& log_;
  std::uint32_t hands_;
  std::uint32_t hand_, turn_ = 0, index_ = 0;
  std::uint64_t last_ = 0;
  std::uint32_t lastHand_ = UINT32_MAX;
  std::uint32_t countedHand_ = UINT32_MAX, groups_ = 0;
  std::uint32_t countedTurn_ = UINT32_MAX, lines_ = 0;
};

}  // namespace audit
