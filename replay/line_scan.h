#pragma once
// The line scan under the game log: finds the line ends of a piece of the file, 64 bytes
// at a time, and counts each line's commas on the way (the loader tells a hand's header by
// its five fields before it looks at any byte of it). Processors with AVX2 run a 32-byte
// form, picked once at run time; the others a 16-byte (SSE2) or a plain one.

#include <cstddef>

namespace line_scan {

// A whole line as the scan finds it: its LF and how many commas it holds.
struct LineMark {
  const char* lf;
  std::size_t commas;
};

// Finds the whole lines from p (the start of a line) to end, at most `max` of them, into
// `out`; their number. Bytes after the last LF are a line still without its end.
using LineScanFn = std::size_t (*)(const char* p, const char* end, LineMark* out, std::size_t max);

// The scan this processor runs fastest.
LineScanFn lineScan();

}  // namespace line_scan
