#pragma once
// Whether a log holds a hand at all: a hand (the lines up to an end line) whose set-up
// is a header followed by four seat lines naming the seats 0 to 3 once each. A file that
// is no log (a text, a table of other data) may still be cut into "hands" at words it
// happens to hold; none of them seats the table.

#include <cstdint>

#include "replay/game_log.h"

// Whether hand `hand` of `log` begins with a header followed by its four seat lines.
bool seatsTheTable(const GameLog& log, std::uint32_t hand);
// Whether a hand indexed so far seats the table; the first that does is enough.
bool holdsAHand(const GameLog& log);
