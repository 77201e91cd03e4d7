#pragma once
// Which of Qt's platforms the window can open on. Qt aborts the process when the
// platform it tries cannot reach its display, so the choice is made, and checked,
// before the application object exists.

#include <functional>
#include <optional>
#include <string>

// The environment variables the choice reads; unset and empty are the same.
struct DisplayEnvironment {
  std::optional<std::string> display;         // DISPLAY
  std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
  std::optional<std::string> runtimeDir;      // XDG_RUNTIME_DIR
  std::optional<std::string> platform;        // QT_QPA_PLATFORM, as the user set it

  // Reads the four from the process's environment.
  static DisplayEnvironment current();
};

// How a display is looked at; the window uses the real ones, tests stand-ins.
struct DisplayProbes {
  std::function<bool()> xServerAnswers;                         // the X server $DISPLAY names
  std::function<bool(const std::string& path)> socketAnswers;   // a Wayland compositor's socket
  std::function<bool()> waylandPluginInstalled;                 // Qt's Wayland platform plugin
};

struct DisplayChoice {
  // What QT_QPA_PLATFORM is to be set to before the application starts; empty: leave it.
  std::string platform;
  // Why no window can open (one line, no "mahjong-replay: "); empty when one can.
  std::string problem;
};

// The X server when DISPLAY reaches one, else Wayland when its socket answers and Qt's
// plugin for it is there. A platform the user named is kept; "xcb" and "wayland..."
// are checked first, anything else is left to Qt.
DisplayChoice chooseDisplay(const DisplayEnvironment& environment, const DisplayProbes& probes);

// Where the compositor's socket for the Wayland display `name` is: `name` itself when it
// is an absolute path, else under the runtime folder; empty when there is none.
std::string waylandSocketPath(const std::string& name, const std::optional<std::string>& runtimeDir);

// True when something accepts a connection on the Unix socket at `path`.
bool unixSocketAnswers(const std::string& path);

// True when a libqwayland-*.so is in the "platforms" folder of a Qt plugin folder
// (QT_PLUGIN_PATH's entries and Qt's own).
bool qtWaylandPluginInstalled();
