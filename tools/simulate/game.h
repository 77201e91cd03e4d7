#pragma once
// Plays whole games of four-player 16-tile mahjong between simple computer players and
// writes each as the game log the viewer replays: Big5 text, comma-separated fields,
// CR LF line ends. The same options always give the same bytes.

#include <cstdint>
#include <string>

namespace simulate {

struct GameOptions {
  std::uint64_t seed = 1;
  // Wind rounds to play, 1 (the east round only) to 4 (east to north, a full game).
  int windRounds = 4;
  // Stop after this many hands even if the rounds are not over; 0 for no limit.
  int maxHands = 0;
};

// What a game held, for callers that look for particular games.
struct GameStats {
  int hands = 0;
  int drawnHands = 0;
  int doubleWins = 0;
  // How often each action word was written: draw, discard, chow, pong, kong, added kong,
  // concealed kong, ready, win on a discard, self-drawn win.
  int words[10] = {};
};

// Plays one game. Requires 1 <= windRounds <= 4 and maxHands >= 0.
std::string playGame(const GameOptions& options, GameStats* stats = nullptr);

}  // namespace simulate
