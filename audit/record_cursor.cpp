#include "audit/record_cursor.h"

namespace audit {

bool Cursor::next(Record& record) {
  while (hand_ < hands_) {
    if (turn_ >= log_.turnGroupCount(hand_)) {
      ++hand_;
      turn_ = 0;
      continue;
    }
    if (index_ >= log_.lineCount(hand_, turn_)) {
      turn_ = log_.nextFilledTurn(hand_, turn_ + 1);
      index_ = 0;
      continue;
    }
    record.line.assign(log_.line(hand_, turn_, index_));
    record.number = log_.lineNumber(hand_, turn_, index_);
    record.hand = hand_;
    record.group = turn_;
    record.fields = text::splitAll(record.line, ',');
    last_ = record.number;
    lastHand_ = hand_;
    ++index_;
    return true;
  }
  record = Record{};
  record.number = last_;
  record.hand = lastHand_;
  return false;
}

}  // namespace audit
