#pragma once
// The facts the table's cues show, read from the engine without changing it: the latest
// discard and whether it was claimed, the seat whose move comes next, the seats that
// declared ready in the hand on the table, whether that hand is over and on which tile
// each winner won, and the log line the last step read.

#include <array>
#include <cstdint>
#include <string>

#include "draw/table_view.h"

class Subject;

// The line the engine read last: its 1-based number in the file and its bytes (Big5, no
// line end). Number 0 before any line was read; `found` is false when the line's bytes
// could not be found again.
struct ReadLine {
  std::uint64_t number = 0;
  std::string text;
  bool found = false;
};
ReadLine lastReadLine(const Subject& subject);

// Reads the facts afresh: the ready declarations by scanning the hand's lines up to the
// cursor.
CueFacts cueFacts(const Subject& subject);

// The same facts, keeping what it read of the hand: moving forward in the same hand only
// reads the lines after those read before, so playing through a huge hand costs each
// line once. Belongs to one viewer; holds no state shared with others.
class CueTracker {
 public:
  CueFacts facts(const Subject& subject);

 private:
  std::uint32_t hand_ = UINT32_MAX;
  // The line of hand_ read last (turn group, index) and its number, when one was read.
  bool scanned_ = false;
  std::uint32_t lastTurn_ = 0;
  std::uint32_t lastIndex_ = 0;
  std::uint64_t lastNumber_ = 0;
  std::array<bool, 4> ready_{};
  // The win records read: per seat, how it won (0: not, 1: on a discard, 2: self-drawn)
  // and the record's tile code, possibly empty.
  std::array<int, 4> winKind_{};
  std::array<std::string, 4> winCode_{};
};
