#pragma once
// The --html mode: a game as one web page that replays it offline in a browser.
//
//   mahjong-replay --html OUT.html|- [--hands A-B] [--hand N [--turn T] | --line L]
//                  [--tiles DIR] [--title TEXT] [--] LOG
//
// Fills the page template the web build makes (bin/mahjong-replay-page.html beside the
// program, or share/mahjong-replay/page.html installed) with the 52 pictures, the log's
// bytes (only hands A to B with --hands) and the position to open at. The page's module
// is the engine built to WebAssembly, so it replays exactly as the viewer does.

#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <vector>

// The bytes of the page for `log` as given, with `start` (hand from 1 and turn, or a
// line; all 0 for the first step) and `title`; the pictures come from the default
// folder, those of the tiles folder in use first. Empty, with the reason in `error`,
// when the template or a picture cannot be read.
struct PageStart {
  std::uint32_t hand = 0;
  std::uint32_t turn = 0;
  std::uint64_t line = 0;
  // The scores the page's first hand starts with (a page of some hands of a game).
  std::optional<std::array<std::int32_t, 4>> scores;
};
std::string makePage(const std::string& logBytes, const std::string& logName, const PageStart& start,
                     const std::string& title, std::string& error);

// argv[1] is "--html". Returns 0 when OUT was written, 2 for bad arguments, 1 when the
// log cannot be read, the page template is missing or OUT cannot be written.
int htmlCommand(int argc, char** argv);
