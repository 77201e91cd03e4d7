#pragma once
// The viewer's window: the table on an OpenGL panel with the playback controls. It
// lives in a module of its own, loaded by the program only when a window is wanted.

// The module's file, beside the program.
inline constexpr const char* kWindowModule = "libmahjong_window.so";

// The module's entry point: opens the window on `log`, or on the file name read from
// standard input after the prompt when `log` is null. Returns the program's exit status.
extern "C" int mahjongRunWindow(int argc, char** argv, const char* log);
using RunWindow = int (*)(int argc, char** argv, const char* log);
