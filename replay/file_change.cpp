#include "replay/game_log_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

// The change-on-disk check: what the open file was when it had been read this far, and
// whether it has since been appended to, rewritten, cut shorter, replaced or deleted.

GameLog::FileState GameLog::stateOf(const struct stat& info) {
  FileState state;
  state.size = static_cast<std::uint64_t>(info.st_size);
  state.inode = static_cast<std::uint64_t>(info.st_ino);
  state.device = static_cast<std::uint64_t>(info.st_dev);
  state.mtimeNs = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  return state;
}

GameLog::FileState GameLog::fileState() const {
  if (!fileBacked_) return {};
  FileState state = lastRead_;
  state.end = bytesRead_;
  state.tailHash = std::hash<std::string_view>{}(tail_);
  if (reader_ && reader_->follow && reader_->regular) {
    state.prefixHash = reader_->prefix.value(0);
    state.prefixKnown = true;
  }
  return state;
}

GameLog::Change GameLog::checkFile() const { return checkFile(fileState()); }

GameLog::Change GameLog::checkFile(const FileState& since, bool wholePrefix) const {
  if (!fileBacked_) return Change::kUnchanged;
  struct stat byName {};
  if (::stat(path_.c_str(), &byName) != 0) return errno == ENOENT || errno == ENOTDIR ? Change::kDeleted : Change::kReplaced;
  if (static_cast<std::uint64_t>(byName.st_ino) != since.inode || static_cast<std::uint64_t>(byName.st_dev) != since.device) {
    return Change::kReplaced;
  }
  struct stat open {};
  if (::fstat(file_.fd(), &open) != 0) return Change::kDeleted;
  const FileState now = stateOf(open);
  if (now.size < since.end || now.size < since.size) return Change::kTruncated;
  // The bytes before the old end must still be what was read. Looked at even when the
  // size and time are the same: a time is only as fine as the clock's tick, and a
  // rewrite in place keeps the size.
  const std::uint64_t length = std::min(since.end, kTailBytes);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::uint64_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(file_.fd(), bytes.data() + got, static_cast<std::size_t>(length - got),
                              static_cast<off_t>(since.end - length + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Change::kRewritten;
    got += static_cast<std::uint64_t>(n);
  }
  if (std::hash<std::string_view>{}(bytes) != since.tailHash) return Change::kRewritten;
  if (wholePrefix && since.prefixKnown) {
    stream_hash::StreamHash prefix;
    std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, std::max<std::uint64_t>(since.end, 1))),
                      '\0');
    std::uint64_t at = 0;
    while (at < since.end) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), since.end - at));
      const ssize_t n = ::pread(file_.fd(), piece.data(), want, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Change::kRewritten;
      prefix.add(piece.data(), static_cast<std::size_t>(n));
      at += static_cast<std::uint64_t>(n);
    }
    if (prefix.value(0) != since.prefixHash) return Change::kRewritten;
  }
  return now.size > since.end ? Change::kAppended : Change::kUnchanged;
}

const char* GameLog::describe(Change change) {
  switch (change) {
    case Change::kUnchanged: return "unchanged";
    case Change::kAppended: return "appended to";
    case Change::kRewritten: return "rewritten";
    case Change::kTruncated: return "truncated";
    case Change::kReplaced: return "replaced";
    case Change::kDeleted: return "deleted";
  }
  return "changed";
}
