/*
 * Walks hand, turn group and line indices, looping past used-up groups and hands until a call
 * yields a line or the end.
 */
#include "audit/record_cursor.h"

namespace audit {

bool Cursor::next(Record& record) {
  while (hand_ < hands_) {
    // The counts of the hand and group read last are asked for again only when they change.
    if (countedHand_ != hand_) {
      countedHand_ = hand_;
      groups_ = log_.turnGroupCount(hand_);
      // The same turn number in a new hand has its own line count, so the old one is dropped.
      countedTurn_ = UINT32_MAX;
    }
    if (turn_ >= groups_) {
      ++hand_;
      turn_ = 0;
      continue;
    }
    if (countedTurn_ != turn_) {
      countedTurn_ = turn_;
      lines_ = log_.lineCount(hand_, turn_);
    }
    if (index_ >= lines_) {
      turn_ = log_.nextFilledTurn(hand_, turn_ + 1);
      index_ = 0;
      continue;
    }
    record.line.assign(log_.line(hand_, turn_, index_));
    record.number = log_.lineNumber(hand_, turn_, index_);
    record.hand = hand_;
    record.group = turn_;
    record.firstOfHand = lastHand_ != hand_;
    record.fields = text::splitAll(record.line, ',');
    last_ = record.number;
    lastHand_ = hand_;
    ++index_;
    return true;
  }
  // No fields mark the end, while number and hand stay those of the last line given.
  record = Record{};
  record.number = last_;
  record.hand = lastHand_;
  return false;
}

}  // namespace audit
