#pragma once
// The viewer's window: the table on an OpenGL panel with the playback controls. It
// lives in a module of its own, loaded by the program only when a window is wanted.

#include <cstdint>

// The module's file, beside the program.
inline constexpr const char* kWindowModule = "libmahjong_window.so";

// What the command line asks of the window.
struct WindowOptions {
  const char* log = nullptr;  // null: the file name is read from standard input
  std::uint32_t hand = 0;     // open paused at hand N (from 1); 0: no hand asked for
  std::uint32_t turn = 0;     // and then at turn T; 0: none
  std::uint64_t line = 0;     // open paused at the step reading line L; 0: none
  bool noSettings = false;    // start from the defaults and remember nothing
  const char* tiles = nullptr;  // take the pictures from this folder first; null: the default ones
  bool help = false;          // only show the usage
  bool follow = false;        // open with Play > Follow on
};

// The module's entry point: opens the window as `options` say, on the file name read
// from standard input after the prompt when they name no log. Returns the program's
// exit status.
extern "C" int mahjongRunWindow(int argc, char** argv, const WindowOptions* options);
using RunWindow = int (*)(int argc, char** argv, const WindowOptions* options);
