#pragma once
// Writing to a file descriptor, for the modes that hand output between processes.

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

// Writes all of `bytes` to `fd`; false on an error other than an interruption.
inline bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// How a write that gives way to a stop signal ended.
enum class WriteEnd { kWritten, kFailed, kStopped };

// Writes all of `bytes` to `fd` as writeAll does, but a signal that can be read from
// `stopFd` (a signalfd for the signals that end a run; -1 for none) ends the write while
// `fd` takes no more (a reader that stops reading): kStopped, the signal in `signal`. A
// pipe, socket or terminal is written a page at a time once poll says it has room, so
// that no write waits with the signal unseen. kFailed leaves the reason in errno.
inline WriteEnd writeUnlessStopped(int fd, std::string_view bytes, int stopFd, int& signal) {
  struct stat info {};
  if (stopFd < 0 || (::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)))) {
    return writeAll(fd, bytes) ? WriteEnd::kWritten : WriteEnd::kFailed;
  }
  constexpr std::size_t kPage = 4096;  // PIPE_BUF: what a pipe with room takes at once
  while (!bytes.empty()) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return WriteEnd::kFailed;
    }
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo taken{};
      if (::read(stopFd, &taken, sizeof taken) == static_cast<ssize_t>(sizeof taken)) {
        signal = static_cast<int>(taken.ssi_signo);
        return WriteEnd::kStopped;
      }
    }
    if (fds[0].revents == 0) continue;
    // Room, or an error or a reader gone, which the write itself reports.
    const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kPage));
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return WriteEnd::kFailed;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return WriteEnd::kWritten;
}
