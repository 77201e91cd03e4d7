#pragma once
// The viewer's window: the table on an OpenGL panel with the playback controls.

#include <optional>
#include <string>

// Opens the window on `log`, or on the file name read from standard input after the
// prompt when none is given. Returns the program's exit status.
int runWindow(int argc, char** argv, const std::optional<std::string>& log);
