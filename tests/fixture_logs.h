#pragma once
// Logs shared by the tests of the status panel, the window and the table cues.

#include <string>
#include <vector>

// Two hands. Hand 1: seats 2, 3, 0, 1 from the bottom, dealer seat 1 with a run of 2;
// it ends with a score record that gives seat 1 a negative score. Hand 2: seats in
// order, dealer seat 0 with no run.
inline const std::string kDealerMarksLog =
    ",\xAA\x46\xAD\xB7\xAA\x46,1,2,0\n"
    ",2,,,0A 1A 2A,,,,,\n"
    ",3,,,0A 1A 2A,,,,,\n"
    ",0,,,0A 1A 2A,,,,,\n"
    ",1,,,0A 1A 2A,,,,,\n"
    "1,2,\xBA\x4E,3A,0A 1A 2A 3A,,,,,\n"
    "1,2,\xA5\xE1,3A,0A 1A 2A,,,,,\n"
    "score,10,-10,0,0\n"
    ",\xAB\x6E\xAD\xB7\xAB\x6E,0,0,0\n"
    ",0,,,0A 1A 2A,,,,,\n"
    ",1,,,0A 1A 2A,,,,,\n"
    ",2,,,0A 1A 2A,,,,,\n"
    ",3,,,0A 1A 2A,,,,,\n"
    "1,0,\xBA\x4E,3A,0A 1A 2A 3A,,,,,\n"
    "2,0,\xA5\xE1,3A,0A 1A 2A,,,,,\n"
    "score,10,-10,5,-5\n";

// Two hands. In the first, seat 0 draws, discards and declares ready, seat 1 draws and
// discards, seat 3 pongs that discard and discards, seat 0 wins. The second hand sits
// the seats turned: seats 2, 3, 0, 1 at table positions 0 to 3.
inline const std::vector<std::string> kCuesLines = {
    ",\xAA\x46\xAD\xB7\xAA\x46,0,0,0",          // 1
    ",0,,,1A 2A 3A,,,,,",                       // 2
    ",1,,,1B 2B 3B,,,,,",                       // 3
    ",2,,,1C 2C 3C,,,,,",                       // 4
    ",3,,,4A 5A 6A,,,,,",                       // 5
    "1,0,\xBA\x4E,7A,1A 2A 3A 7A,,,,,",         // 6  seat 0 draws
    "1,0,\xA5\xE1,7A,1A 2A 3A,,,,,",            // 7  seat 0 discards
    "1,0,\xC5\xA5,,1A 2A 3A,,,,,",              // 8  seat 0 declares ready
    "2,1,\xBA\x4E,8A,1B 2B 3B 8A,,,,,",         // 9  seat 1 draws
    "2,1,\xA5\xE1,8A,1B 2B 3B,,,,,",            // 10 seat 1 discards
    "2,3,\xB8\x49,,4A 5A,,8,,,",                // 11 seat 3 pongs it
    "2,3,\xA5\xE1,4A,5A,,8,,,",                 // 12 seat 3 discards
    "3,0,\xAD\x4A,,1A 2A 3A 4A,,,,,",           // 13 seat 0 wins on it
    "\xA5\x78,5,,15,,x",                        // 14 tai record
    "score,30,0,0,-30",                         // 15
    ",\xAB\x6E\xAD\xB7\xAA\x46,0,0,2",          // 16
    ",2,,,1A,,,,,",                             // 17
    ",3,,,1B,,,,,",                             // 18
    ",0,,,1C,,,,,",                             // 19
    ",1,,,1D,,,,,",                             // 20
    "1,2,\xBA\x4E,2A,1A 2A,,,,,",               // 21 seat 2 draws
    "1,2,\xA5\xE1,2A,1A,,,,,",                  // 22 seat 2 discards
    "score,30,0,0,-30",                         // 23
};

// Those lines as a log, each ended by `lineEnd`.
inline std::string cuesLog(const char* lineEnd) {
  std::string text;
  for (const std::string& line : kCuesLines) text += line + lineEnd;
  return text;
}
