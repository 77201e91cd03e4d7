#pragma once
// Turn numbers in file order: a lower one after a higher one is replayed before it.
// The hand's turn lines are marked in a bitmap of its line numbers, and gone through
// in replay order (the lowest turn first), marking each one seen in a second: the turn
// line after a line in the file breaks the order when it is seen already, in a lower
// turn. A hand of millions of turn lines so needs two bits a line, not a list of them.

#include <cstdint>

#include "audit/findings.h"
#include "replay/game_log.h"

namespace audit {

// Tells each line of the log that breaks its hand's turn order.
void checkTurnOrder(const GameLog& log, Collected& out);
// The same for hand `hand` alone.
void checkHandTurnOrder(const GameLog& log, Collected& out, std::uint32_t hand);

}  // namespace audit
