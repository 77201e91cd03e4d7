#include "cli/follow_command.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/load_log.h"
#include "cli/mode_arguments.h"
#include "texts/headless.h"
#include "cli/text_output.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "tiles/text.h"

namespace {

constexpr std::string_view kFollowUsage = "usage: mahjong-replay --summary --follow [--idle SECONDS] [--utf8] [--] LOG\n";
// A watcher can miss what happens to a file (a network file system, a file replaced by
// another): the file is looked at once a second anyway.
constexpr int kLookEveryMs = 1000;
// Signals are looked for between steps this often while a backlog is replayed.
constexpr unsigned kStepsBetweenLooks = 256;

struct FollowOptions {
  std::string log;
  std::optional<double> idleSeconds;
  bool utf8 = false;
};

int badArguments(const std::string& message) {
  std::cerr << "mahjong-replay --summary --follow: " << message << "\n" << kFollowUsage;
  return 2;
}

// A number of seconds, from 0, with an optional fraction.
bool parseSeconds(std::string_view text, double& seconds) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(seconds) && seconds >= 0 &&
         seconds <= 1e9;
}

// The options come before LOG, in any order, "--" ends them. The --summary options read
// before them count among them: --utf8 is taken, --jobs is none of follow's.
std::string parseArguments(const LogArguments& given, FollowOptions& options) {
  if (given.jobs) return "unknown option --jobs (put -- before a LOG whose name starts with -)";
  options.utf8 = given.utf8;
  bool follow = false;
  bool optionsEnded = false;
  std::optional<std::string> log;
  const std::vector<std::string_view>& rest = given.rest;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string_view arg = rest[i];
    if (log) return "takes one LOG, after its options";
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--follow") {
      if (follow) return "--follow given twice";
      follow = true;
    } else if (!optionsEnded && arg == "--utf8") {
      if (options.utf8) return "--utf8 given twice";
      options.utf8 = true;
    } else if (!optionsEnded && arg == "--idle") {
      if (options.idleSeconds) return "--idle given twice";
      if (i + 1 >= rest.size()) return "--idle needs a number of seconds";
      double seconds = 0;
      if (!parseSeconds(rest[++i], seconds)) {
        return "--idle needs a number of seconds from 0, not '" + text::printable(rest[i]) + "'";
      }
      options.idleSeconds = seconds;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + text::printable(arg) + " (put -- before a LOG whose name starts with -)";
    } else {
      log = std::string(arg);
    }
  }
  if (!follow) return "needs --follow";
  if (!log) return "needs a LOG";
  options.log = *log;
  return {};
}

// SIGINT and SIGTERM as a descriptor to poll: they end the run between lines.
class Signals {
 public:
  Signals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &set_, &old_) == 0) {
      blocked_ = true;
      fd_ = signalfd(-1, &set_, SFD_NONBLOCK | SFD_CLOEXEC);
      // An ignored signal never reaches the descriptor: a program started in the
      // background by a shell ignores SIGINT, and must still end at it.
      struct sigaction byDefault {};
      byDefault.sa_handler = SIG_DFL;
      sigaction(SIGINT, &byDefault, &oldInt_);
      sigaction(SIGTERM, &byDefault, &oldTerm_);
    }
  }
  ~Signals() {
    if (fd_ >= 0) ::close(fd_);
    if (blocked_) {
      sigaction(SIGINT, &oldInt_, nullptr);
      sigaction(SIGTERM, &oldTerm_, nullptr);
      sigprocmask(SIG_SETMASK, &old_, nullptr);
    }
  }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;
  int fd() const { return fd_; }
  // The signal that arrived, or 0.
  int taken() {
    if (fd_ < 0) return 0;
    signalfd_siginfo info{};
    const ssize_t n = ::read(fd_, &info, sizeof info);
    return n == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : 0;
  }

 private:
  sigset_t set_{};
  sigset_t old_{};
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
  bool blocked_ = false;
  int fd_ = -1;
};

// Tells when the file under LOG's name is written to, moved or deleted.
class Watch {
 public:
  explicit Watch(const std::string& path) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF |
                                                            IN_DELETE_SELF) < 0) {
      ::close(fd_);
      fd_ = -1;  // looked at every second instead
    }
  }
  ~Watch() {
    if (fd_ >= 0) ::close(fd_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  int fd() const { return fd_; }
  void drain() {
    if (fd_ < 0) return;
    alignas(inotify_event) char events[4096];
    while (::read(fd_, events, sizeof events) > 0) {
    }
  }

 private:
  int fd_ = -1;
};

int signalStatus(int signal) { return 128 + signal; }

}  // namespace

int followCommand(const LogArguments& arguments) {
  FollowOptions options;
  if (const std::string problem = parseArguments(arguments, options); !problem.empty()) return badArguments(problem);
  // Blocked before anything is read: a signal during the load waits for the first look.
  Signals signals;
  // A reader that stops reading leaves a summary line waiting: the signals end it too.
  TextOutput* const output = TextOutput::current();
  if (output != nullptr) output->stopOn(signals.fd());
  struct Unhook {
    TextOutput* output;
    ~Unhook() {
      if (output != nullptr) output->stopOn(-1);
    }
  } unhook{output};
  const std::unique_ptr<Subject> loaded = loadReplayOrSay(options.log, Subject::Indexing::kFollow);
  if (!loaded) return 1;
  Subject& subject = *loaded;
  std::optional<Utf8Lines> decoded;
  if (options.utf8) {
    decoded.emplace(std::cout);
    subject.setSummaryStream(decoded->stream());
  }
  // The decoding stream ends before the program does.
  struct Restore {
    Subject& subject;
    ~Restore() { subject.setSummaryStream(std::cout); }
  } restore{subject};

  Watch watch(options.log);
  GameLog::FileState seen = subject.logs.fileState();
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastGrowth = Clock::now();
  // A rewrite anywhere in what was read is looked for by reading it all again (a whole
  // look) whenever the file's size or time has moved since the last one: the (size, time)
  // taken before that look began, which it vouches for. A time is only as fine as the
  // clock's tick, so a stamp whose time is that recent is looked at once more after the
  // tick. The looks are spaced so that they take at most a tenth of the time (a 1 GB log
  // costs about 0.08 s a look); nothing is read past the size that the last one counted.
  struct Stamp {
    std::uint64_t size;
    std::int64_t mtimeNs;
    bool operator==(const Stamp&) const = default;
  };
  auto stampNow = [&]() -> std::optional<Stamp> {
    struct stat info {};
    if (::stat(options.log.c_str(), &info) != 0) return std::nullopt;
    return Stamp{static_cast<std::uint64_t>(info.st_size),
                 std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
  };
  constexpr std::chrono::milliseconds kClockTick{100};
  Stamp vouched{seen.size, seen.mtimeNs};
  std::optional<Clock::time_point> lookAgainAt;
  auto vouch = [&](const Stamp& stamp) {
    vouched = stamp;
    // What was appended after the stamp waits for the next look, the replay's own reads too.
    if (seen.prefixKnown) subject.logs.limitReading(stamp.size);
    const std::int64_t age = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count() - stamp.mtimeNs;
    lookAgainAt.reset();
    if (age >= 0 && age < std::chrono::nanoseconds(kClockTick).count()) lookAgainAt = Clock::now() + kClockTick;
  };
  vouch(vouched);
  auto wholeLookDue = [&](const std::optional<Stamp>& stamp) {
    return seen.prefixKnown && stamp && (!(*stamp == vouched) || (lookAgainAt && Clock::now() >= *lookAgainAt));
  };
  Clock::time_point nextWholeLook = Clock::now();
  const std::string shownLog = text::printable(options.log);

  // Why the summary lines can go no further: a signal that came while one waited to be
  // written, or output that cannot be written (reported as the program ends); else 0.
  auto outputEnded = [&]() -> int {
    if (output != nullptr && output->out().stopSignal() != 0) return signalStatus(output->out().stopSignal());
    if (output != nullptr && output->err().stopSignal() != 0) return signalStatus(output->err().stopSignal());
    return std::cout ? 0 : 1;
  };
  // Replays what has been taken in; a signal stops it between steps.
  auto replay = [&]() -> int {
    unsigned steps = 0;
    while (subject.run()) {
      if (const int ended = outputEnded()) return ended;
      if (++steps % kStepsBetweenLooks == 0) {
        if (const int signal = signals.taken()) return signalStatus(signal);
      }
    }
    return outputEnded();
  };

  for (;;) {
    if (const int status = replay()) return status;
    if (subject.logComplete()) {
      // A pipe whose writer is gone, or a log that could not be read on.
      const GameLog::LoadResult& problem = subject.logs.inputProblem();
      if (!problem) {
        std::cerr << "mahjong-replay: " << text::printable(problem.problem) << std::endl;
        return 1;
      }
      return 0;
    }
    int timeout = kLookEveryMs;
    if (options.idleSeconds) {
      const double left = *options.idleSeconds - std::chrono::duration<double>(Clock::now() - lastGrowth).count();
      timeout = std::clamp(static_cast<int>(std::ceil(left * 1000)), 0, kLookEveryMs);
    }
    if (seen.prefixKnown) {
      // Wake for a whole look that is due, or will be.
      Clock::time_point wake = std::max(nextWholeLook, lookAgainAt.value_or(nextWholeLook));
      if (!lookAgainAt && stampNow() == std::optional<Stamp>(vouched)) wake = Clock::time_point::max();
      if (wake != Clock::time_point::max()) {
        const double wait = std::chrono::duration<double>(wake - Clock::now()).count();
        timeout = std::min(timeout, std::clamp(static_cast<int>(std::ceil(wait * 1000)), 0, kLookEveryMs));
      }
    }
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    if (signals.fd() >= 0) fds[count++] = {signals.fd(), POLLIN, 0};
    if (watch.fd() >= 0) fds[count++] = {watch.fd(), POLLIN, 0};
    const int pipe = subject.logs.fileState().inode == 0 ? subject.logs.inputDescriptor() : -1;
    if (pipe >= 0) fds[count++] = {pipe, POLLIN, 0};
    if (::poll(fds.data(), count, timeout) < 0 && errno != EINTR) return 1;
    if (const int signal = signals.taken()) return signalStatus(signal);
    watch.drain();

    const std::optional<Stamp> stamp = stampNow();
    const bool wholeLook = wholeLookDue(stamp);
    if (wholeLook && Clock::now() < nextWholeLook) continue;  // nothing taken in until it is done
    const Clock::time_point lookStart = Clock::now();
    const GameLog::Change change = subject.logs.checkFile(seen, wholeLook);
    if (wholeLook) {
      nextWholeLook = Clock::now() + 9 * (Clock::now() - lookStart);
      vouch(*stamp);
    }
    if (change != GameLog::Change::kUnchanged && change != GameLog::Change::kAppended) {
      std::cerr << "mahjong-replay: " << shownLog << ": " << GameLog::describe(change)
                << " while it was followed; stopped after line " << subject.logs.indexedLines() << std::endl;
      return 1;
    }
    const std::uint64_t before = subject.logs.bytesRead();
    subject.indexAll();
    if (subject.logs.bytesRead() > before) {
      lastGrowth = Clock::now();
      seen = subject.logs.fileState();
    } else if (options.idleSeconds &&
               std::chrono::duration<double>(Clock::now() - lastGrowth).count() >= *options.idleSeconds) {
      // Nothing appended for the idle time: the input is over.
      subject.finishInput();
      if (const int status = replay()) return status;
      std::cout.flush();
      return outputEnded();
    }
  }
}
