#include "gl/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

std::string cannotWrite(const std::string& name, int error) {
  return "cannot write " + name + ": " + std::strerror(error);
}

void identify(OutputTarget& target, const struct stat& info) {
  target.identified = true;
  target.device = static_cast<std::uint64_t>(info.st_dev);
  target.inode = static_cast<std::uint64_t>(info.st_ino);
}

// The folder part and the last name of a path ("." for a bare name).
std::pair<std::string, std::string> splitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// ---- Removing the temporary file when the program is stopped ------------------
// The handler may only use what is async-signal-safe: a fixed buffer, unlink, raise.

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];
char registeredPath[8192];
volatile std::sig_atomic_t pathRegistered = 0;
struct sigaction previousActions[kStopSignalCount];
bool handlerInstalled[kStopSignalCount] = {};

void removeTemporaryAndStop(int signal) {
  if (pathRegistered) ::unlink(registeredPath);
  // SA_RESETHAND has put the default action back: raised again, the signal stops the
  // program as it would have without this handler.
  ::raise(signal);
}

bool registerTemporary(const std::string& path) {
  if (path.size() >= sizeof registeredPath) return false;
  pathRegistered = 0;
  std::memcpy(registeredPath, path.c_str(), path.size() + 1);
  pathRegistered = 1;
  for (std::size_t i = 0; i < kStopSignalCount; ++i) {
    struct sigaction previous {};
    if (::sigaction(kStopSignals[i], nullptr, &previous) != 0) continue;
    // A signal the program was started to ignore stays ignored.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndStop;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    if (::sigaction(kStopSignals[i], &action, &previousActions[i]) == 0) handlerInstalled[i] = true;
  }
  return true;
}

void unregisterTemporary() {
  for (std::size_t i = 0; i < kStopSignalCount; ++i) {
    if (handlerInstalled[i]) ::sigaction(kStopSignals[i], &previousActions[i], nullptr);
    handlerInstalled[i] = false;
  }
  pathRegistered = 0;
}

struct sigaction previousPipeAction;
struct sigaction previousSizeAction;

// A file made with no name in `folder`, that can be given one later through
// /proc/self/fd: nothing of it is left when the program is killed before that, by any
// signal. -1 where the file system makes no such file, or /proc is not there to name it.
int openUnnamed(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Gives the unnamed file `fd` the name `folder`/.`base`.XXXXXX (six random letters), in
// `linked`. 0, or the error.
int linkUnnamed(int fd, const std::string& folder, const std::string& base, std::string& linked) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string from = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < 100; ++tries) {
    unsigned char random[6] = {};
    if (::getentropy(random, sizeof random) != 0) {
      const auto seed = static_cast<unsigned>(::getpid()) * 2654435761u + static_cast<unsigned>(tries) * 40503u +
                        static_cast<unsigned>(std::time(nullptr));
      for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    linked = folder + "/." + base + ".";
    for (const unsigned char r : random) linked += kLetters[r % (sizeof kLetters - 1)];
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

std::string resolveOutput(const std::string& name, OutputTarget& target) {
  target = OutputTarget{};
  target.name = name;
  struct stat info {};
  if (name == "-") {
    target.kind = OutputTarget::Kind::kStandardOutput;
    if (::fstat(STDOUT_FILENO, &info) == 0) identify(target, info);
    return {};
  }
  if (name.empty()) return "cannot write a file without a name";
  if (::stat(name.c_str(), &info) == 0) {
    identify(target, info);
    if (S_ISDIR(info.st_mode)) return cannotWrite(name, EISDIR);
    if (!S_ISREG(info.st_mode)) {
      target.kind = OutputTarget::Kind::kDirect;
      target.path = name;
      return {};
    }
    char* real = ::realpath(name.c_str(), nullptr);
    if (!real) return cannotWrite(name, errno);
    target.path = real;
    std::free(real);
    target.exists = true;
    target.mode = static_cast<unsigned>(info.st_mode & 07777);
    return {};
  }
  if (errno != ENOENT) return cannotWrite(name, errno);

  // Nothing there yet: a new file, perhaps named by a link that leads nowhere yet, in
  // which case the file is made where the links lead, as an ordinary create would.
  std::string path = name;
  for (int hops = 0;; ++hops) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
      if (errno != ENOENT) return cannotWrite(name, errno);
      break;
    }
    if (!S_ISLNK(link.st_mode)) return cannotWrite(name, EAGAIN);  // appeared meanwhile
    if (hops >= 40) return cannotWrite(name, ELOOP);
    std::string leadsTo(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), leadsTo.data(), leadsTo.size());
    if (n < 0 || static_cast<std::size_t>(n) >= leadsTo.size()) return cannotWrite(name, n < 0 ? errno : ENAMETOOLONG);
    leadsTo.resize(static_cast<std::size_t>(n));
    path = leadsTo[0] == '/' ? leadsTo : splitPath(path).first + "/" + leadsTo;
  }
  const auto [folder, base] = splitPath(path);
  if (base.empty() || base == "." || base == "..") return cannotWrite(name, EISDIR);
  char* real = ::realpath(folder.c_str(), nullptr);
  if (!real) return cannotWrite(name, errno);
  const std::string realFolder = real;
  std::free(real);
  struct stat folderInfo {};
  if (::stat(realFolder.c_str(), &folderInfo) != 0) return cannotWrite(name, errno);
  if (!S_ISDIR(folderInfo.st_mode)) return cannotWrite(name, ENOTDIR);
  target.path = (realFolder == "/" ? "" : realFolder) + "/" + base;
  return {};
}

bool isSameFile(const OutputTarget& target, const std::string& path) {
  if (!target.identified) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == target.device &&
         static_cast<std::uint64_t>(info.st_ino) == target.inode;
}

bool writesToStandardOutput(const OutputTarget& target) {
  if (target.kind == OutputTarget::Kind::kStandardOutput) return true;
  if (target.kind != OutputTarget::Kind::kDirect || !target.identified) return false;
  struct stat info {};
  return ::fstat(STDOUT_FILENO, &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == target.device &&
         static_cast<std::uint64_t>(info.st_ino) == target.inode;
}

std::unique_ptr<OutputFile> OutputFile::open(const OutputTarget& target, std::string& error) {
  std::unique_ptr<OutputFile> self(new OutputFile());
  self->target_ = target;
  // A file-size limit (ulimit -f) makes a write fail with EFBIG, said as any other
  // write error, rather than end the program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  self->sizeSignalIgnored_ = ::sigaction(SIGXFSZ, &ignore, &previousSizeAction) == 0;
  if (target.kind == OutputTarget::Kind::kReplace) {
    const auto [folder, base] = splitPath(target.path);
    // An unnamed file first; a named one, removed again, where the folder cannot have one.
    if (const int fd = openUnnamed(folder); fd >= 0) {
      self->fd_ = fd;
      self->unnamed_ = true;
    }
  }
  if (target.kind == OutputTarget::Kind::kReplace && !self->unnamed_) {
    const auto [folder, base] = splitPath(target.path);
    std::string pattern = folder + "/." + base + ".XXXXXX";
    // The stop signals wait while the file is made and its name registered, so that no
    // moment is left in which one would leave the file behind.
    sigset_t stops, previous;
    sigemptyset(&stops);
    for (const int signal : kStopSignals) sigaddset(&stops, signal);
    ::pthread_sigmask(SIG_BLOCK, &stops, &previous);
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    const int why = errno;
    const bool registered = fd >= 0 && registerTemporary(pattern);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) {
      error = "cannot write " + target.name + ": cannot make a temporary file in " + folder + ": " + std::strerror(why);
      return nullptr;
    }
    self->fd_ = fd;
    self->temporary_ = pattern;
    if (!registered) {
      error = cannotWrite(target.name, ENAMETOOLONG);
      return nullptr;
    }
  }
  if (target.kind == OutputTarget::Kind::kReplace) {
    const int fd = self->fd_;
    mode_t mode = static_cast<mode_t>(target.mode);
    if (!target.exists) {
      // What an ordinary create would give; umask is only read (set back at once).
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
      error = cannotWrite(target.name, errno);
      return nullptr;
    }
  } else {
    const int fd = target.kind == OutputTarget::Kind::kStandardOutput
                       ? ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)
                       : ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = cannotWrite(target.kind == OutputTarget::Kind::kStandardOutput ? "standard output" : target.name, errno);
      return nullptr;
    }
    self->fd_ = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0 ||
        (target.kind == OutputTarget::Kind::kDirect && S_ISREG(info.st_mode))) {
      // A regular file put there since it was looked at: not written over directly.
      error = cannotWrite(target.name, EAGAIN);
      return nullptr;
    }
    // A reader that goes away makes the write fail with a message, not stop the program.
    self->pipeSignalIgnored_ = ::sigaction(SIGPIPE, &ignore, &previousPipeAction) == 0;
  }
  self->stream_ = ::fdopen(self->fd_, "wb");
  if (!self->stream_) {
    error = cannotWrite(target.name, errno);
    return nullptr;
  }
  return self;
}

bool OutputFile::commit(std::string& error) {
  const std::string& name =
      target_.kind == OutputTarget::Kind::kStandardOutput ? std::string("standard output") : target_.name;
  if (!stream_) {
    error = cannotWrite(name, EBADF);
    return false;
  }
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    error = cannotWrite(name, errno ? errno : EIO);
    discard();
    return false;
  }
  if (target_.kind == OutputTarget::Kind::kReplace && ::fsync(fd_) != 0 && errno != EINVAL) {
    error = cannotWrite(name, errno);
    discard();
    return false;
  }
  // The unnamed file gets its name while every signal that can wait does, from the link
  // to the rename: only one that cannot (SIGKILL) in that instant leaves it behind.
  sigset_t all, previous;
  sigfillset(&all);
  const bool linking = unnamed_;
  if (linking) {
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    const auto [folder, base] = splitPath(target_.path);
    if (const int why = linkUnnamed(fd_, folder, base, temporary_); why != 0) {
      temporary_.clear();
      ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      error = cannotWrite(name, why);
      discard();
      return false;
    }
  }
  const int closed = std::fclose(stream_);
  const int closeError = errno;
  stream_ = nullptr;
  fd_ = -1;
  if (closed != 0) {
    error = cannotWrite(name, closeError);
    discard();
    if (linking) ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return false;
  }
  if (target_.kind == OutputTarget::Kind::kReplace) {
    if (::rename(temporary_.c_str(), target_.path.c_str()) != 0) {
      error = cannotWrite(name, errno);
      discard();
      if (linking) ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      return false;
    }
    temporary_.clear();
    unregisterTemporary();
    if (linking) ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(splitPath(target_.path).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  discard();
  return true;
}

void OutputFile::discard() {
  if (stream_) {
    std::fclose(stream_);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  stream_ = nullptr;
  fd_ = -1;
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    unregisterTemporary();
  }
  if (pipeSignalIgnored_) {
    ::sigaction(SIGPIPE, &previousPipeAction, nullptr);
    pipeSignalIgnored_ = false;
  }
  if (sizeSignalIgnored_) {
    ::sigaction(SIGXFSZ, &previousSizeAction, nullptr);
    sizeSignalIgnored_ = false;
  }
}

OutputFile::~OutputFile() { discard(); }
