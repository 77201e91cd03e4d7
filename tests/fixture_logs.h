#pragma once
// Logs shared by the tests of the status panel and of the window.

#include <string>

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
