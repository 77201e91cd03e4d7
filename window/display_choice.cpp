/*
 * Decides, from a snapshot of the environment and a set of probe functions, which platform name Qt
 * should start with or why no window can open. A reason is passed along as text throughout, and an
 * empty reason means the display is usable. The decision reaches the system through the probes it
 * is handed, so it can run without a display. The socket and plugin checks at the end have the
 * signatures those probes need.
 */
#include "window/display_choice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// An empty variable is reported as unset, so that later code needs no third case.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Tests for empty text again, because a DisplayEnvironment can also be filled in by hand rather
// than by current().
bool given(const std::optional<std::string>& value) { return value.has_value() && !value->empty(); }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Empty when the Wayland display `name` can be used, else why not.
std::string waylandProblem(const std::string& name, const DisplayEnvironment& environment,
                           const DisplayProbes& probes) {
  const std::string display = "the Wayland display " + quoted(name);
  // The checks run from the most basic to the most specific, and the first failure is the one
  // reported: no path, then no answer, then no plugin.
  const std::string path = waylandSocketPath(name, environment.runtimeDir);
  if (path.empty()) return display + " cannot be found: XDG_RUNTIME_DIR is not set";
  if (!probes.socketAnswers(path)) return display + " does not answer at " + path;
  if (!probes.waylandPluginInstalled()) {
    return display + " answers, but Qt's Wayland platform plugin is not installed (Debian package qt6-wayland)";
  }
  return {};
}

// Empty entries are dropped: "xcb;;wayland" gives "xcb" and "wayland", and ";" gives an empty
// list. The last entry sets start to size + 1, which ends the loop.
std::vector<std::string> splitPlatforms(const std::string& list) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::current() {
  return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("XDG_RUNTIME_DIR"), variable("QT_QPA_PLATFORM")};
}

std::string waylandSocketPath(const std::string& name, const std::optional<std::string>& runtimeDir) {
  if (!name.empty() && name.front() == '/') return name;
  if (!runtimeDir || runtimeDir->empty()) return {};
  // With "/run/user/1000" and "wayland-0" this gives "/run/user/1000/wayland-0"; a slash already
  // at the end is not doubled.
  std::string path = *runtimeDir;
  if (path.back() != '/') path += '/';
  return path + name;
}

DisplayChoice chooseDisplay(const DisplayEnvironment& environment, const DisplayProbes& probes) {
  // The X probe opens a connection: make it once.
  std::optional<bool> xAnswers;
  auto xServer = [&] {
    // The probe is skipped when DISPLAY is not given, and either answer is kept for later calls.
    if (!xAnswers) xAnswers = given(environment.display) && probes.xServerAnswers();
    return *xAnswers;
  };
  auto xProblem = [&]() -> std::string {
    // This test must come first: the line after it dereferences the optional.
    if (!given(environment.display)) return "DISPLAY is not set";
    return xServer() ? std::string() : "cannot open the display " + quoted(*environment.display);
  };

  if (given(environment.platform)) {
    // The user's platform (or list of them, tried in turn): refuse it only when every
    // entry is one we can check and none of them can be used.
    std::vector<std::string> reasons;
    const std::vector<std::string> entries = splitPlatforms(*environment.platform);
    for (const std::string& entry : entries) {
      // Drops the platform's arguments, which follow a colon. Without one, find returns npos and
      // substr keeps the whole entry.
      const std::string name = entry.substr(0, entry.find(':'));
      std::string reason;
      if (name == "xcb") {
        reason = xProblem();
      } else if (name.rfind("wayland", 0) == 0) {
        // Qt's Wayland client falls back to "wayland-0" when WAYLAND_DISPLAY is unset.
        reason = waylandProblem(environment.waylandDisplay.value_or("wayland-0"), environment, probes);
      } else {
        // An entry that cannot be checked here leaves the decision to Qt, even when the entries
        // before it have failed.
        return {};
      }
      // One usable entry is enough. The empty choice leaves the user's setting as it is, so Qt
      // goes through the same list itself.
      if (reason.empty()) return {};
      reasons.push_back(entries.size() == 1 ? reason : name + ": " + reason);
    }
    // Reached with no reasons when the setting holds nothing but separators.
    if (reasons.empty()) return {};
    std::string problem = "QT_QPA_PLATFORM asks for " + quoted(*environment.platform) + ", but ";
    if (reasons.size() > 1) problem += "none of them can be used: ";
    for (std::size_t i = 0; i < reasons.size(); ++i) problem += (i > 0 ? "; " : "") + reasons[i];
    return {{}, problem};
  }

  // X is tried before Wayland, so it wins when both answer.
  if (xServer()) return {"xcb", {}};
  std::string wayland;
  if (given(environment.waylandDisplay)) {
    wayland = waylandProblem(*environment.waylandDisplay, environment, probes);
    if (wayland.empty()) return {"wayland", {}};
  }
  // DISPLAY is set but its server did not answer, so xProblem() has a reason here; Wayland's is
  // added if that was tried too.
  if (given(environment.display)) {
    std::string problem = xProblem();
    if (!wayland.empty()) problem += ", and " + wayland;
    return {{}, problem};
  }
  if (wayland.empty()) return {{}, "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
  return {{}, "no display to open the window on (DISPLAY is not set, and " + wayland + ")"};
}

bool unixSocketAnswers(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that fills sun_path exactly is refused as well, since the zeroed array must keep a byte
  // for the terminating NUL.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  // Non-blocking: a compositor whose queue is full counts as not answering, rather
  // than holding up the start.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // Being accepted is the whole test: nothing is sent, and the descriptor is closed whatever the
  // outcome.
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return answers;
}

bool qtWaylandPluginInstalled() {
  // QT_QPA_PLATFORM_PLUGIN_PATH names a platforms folder itself; the others hold one.
  QStringList folders;
  const QString platformFolder = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!platformFolder.isEmpty()) folders.push_back(platformFolder);
  for (const QString& folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts)) {
    folders.push_back(folder + "/platforms");
  }
  folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
  for (const QString& folder : folders) {
    // A folder that does not exist lists no files, so it needs no check of its own.
    if (!QDir(folder).entryList({"libqwayland-*.so"}, QDir::Files).isEmpty()) return true;
  }
  return false;
}
