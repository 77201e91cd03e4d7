#include "replay/hand_setup.h"

#include <array>
#include <string_view>

#include "replay/line_kind.h"
#include "tiles/text.h"

bool seatsTheTable(const GameLog& log, std::uint32_t hand) {
  if (hand >= log.handCount() || log.turnGroupCount(hand) == 0 || log.lineCount(hand, 0) < 5) return false;
  // The header: a line the loader files with a hand's set-up for its five fields and
  // its wind word (a blank field 0 alone also puts a line there).
  if (!line_kind::filedWithSetUp(log.line(hand, 0, 0))) return false;
  // Then one line for each seat: field 0 empty, field 1 the seat's number.
  std::array<bool, 4> seated{};
  for (std::uint32_t i = 1; i <= 4; ++i) {
    const text::Fields fields = text::splitAll(log.line(hand, 0, i), ',');
    if (fields.size() < 2 || !fields.field(0).empty()) return false;
    const std::string_view seat = fields.field(1);
    if (seat.size() != 1 || seat[0] < '0' || seat[0] > '3' || seated[seat[0] - '0']) return false;
    seated[seat[0] - '0'] = true;
  }
  return true;
}

bool holdsAHand(const GameLog& log) {
  for (std::uint32_t hand = 0; hand < log.handCount(); ++hand) {
    if (seatsTheTable(log, hand)) return true;
  }
  return false;
}
