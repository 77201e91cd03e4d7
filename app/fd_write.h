#pragma once
// Writing to a file descriptor, for the modes that hand output between processes.

#include <unistd.h>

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
