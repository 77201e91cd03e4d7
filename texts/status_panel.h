#pragma once
// The status panel's texts: what the window's labels and its hand and turn boxes show
// for the engine's current state. Plain C++, so the headless mode and the tests share
// exactly the code that the window uses.

#include <array>
#include <cstdint>
#include <string>

class Subject;

struct StatusTexts {
  // label1 to label6 in UTF-8: wind text; the seats at table positions 0 (bottom),
  // 1 (right), 2 (top), 3 (left); the tiles left to draw.
  std::array<std::string, 6> labels;
  // The values for the hand box (counted from 1) and the turn box, before any clamping
  // to the boxes' ranges.
  std::uint64_t hand = 0;
  std::uint32_t turn = 0;
};

// Reads the engine's queries; changes nothing.
StatusTexts statusTexts(const Subject& subject);

// The eight-line "labels" block of the headless mode: "label1 <text>" to "label6 <text>",
// "hand <n>", "turn <n>", each line ending in LF; inside a text, CR is written as the two
// characters \r and LF as \n.
std::string labelsBlock(const Subject& subject);
