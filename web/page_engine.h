#pragma once
// The engine as the web page drives it: the window's moves on one replay, and what a
// frame shows (the table's recorded quads, the status texts, the position) as JSON for
// the page's script. Plain C++: the page's WebAssembly module and the native test
// helper that checks it are both built from this file, so they must agree exactly.

#include <cstdint>
#include <string>

class Subject;

namespace web {

// The window's moves, by the keys the page gives them.
enum class Move : int {
  kStep = 0,          // Right: one step forward
  kBack = 1,          // Left: one step back
  kTurnForward = 2,   // Shift+Right
  kTurnBack = 3,      // Shift+Left
  kNextHand = 4,      // Page Down
  kPreviousHand = 5,  // Page Up
  kHandStart = 6,     // Home
  kHandEnd = 7,       // End
};

// Makes a move as the window makes it. Returns false when a forward step found the log
// used up (the window then shows the end); true otherwise.
bool move(Subject& subject, Move what);
// Hand `hand` (from 1), then turn `turn` when not 0, as the hand and turn boxes and
// --render's --hand and --turn reach them. False for a hand or turn the log does not
// hold (for a turn, at the start of the hand).
bool goToHandTurn(Subject& subject, std::uint32_t hand, std::uint32_t turn);
// The step that reads `line`, as --line; false when no step reads it.
bool goToLine(Subject& subject, std::uint64_t line);

// One frame: {"hand":…,"turn":…,"line":…,"round":…,"hands":…,"turns":…,"labels":[6 texts],
// "quads":[[picture, textured, 8 view coordinates, 8 texture coordinates, 4 colour
// parts], …]}. The table is drawn as --render --cues draws it; pictures are named as in
// pictures::names ("" for none). Numbers are written with 17 significant digits, so
// two frames are the same exactly when their texts are. "line" is the file line the
// last step read (0 before any), "round" the engine's hand from 0 (the hand count at
// the end of the log).
std::string frameJson(const Subject& subject);

// The hands for the hand list, banner, standings and chart: {"hands":[{"hand","first",
// "last","wind","ending","winners","scores","changes"}…],"standings":[…]}, texts in UTF-8.
std::string resultsJson(const Subject& subject);

// A JSON string of UTF-8 text, quotes included.
std::string jsonString(const std::string& text);

}  // namespace web
