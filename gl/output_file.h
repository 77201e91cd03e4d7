#pragma once
// A file the program writes for the user without harming what is there: a regular file
// is written to a file with no name in its folder, named and renamed over it only when
// complete, so that a failure or a kill by any signal leaves the old file as it was and
// nothing beside it (a named temporary file where the folder cannot have an unnamed
// one); devices, FIFOs and standard output ("-") are written directly and never
// removed. A file-size limit is a write error (EFBIG), not the end of the program.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct OutputTarget {
  enum class Kind {
    kStandardOutput,  // "-"
    kDirect,          // a device, a FIFO, a socket: opened and written as it is
    kReplace,         // a regular file, or a name not taken yet
  };
  Kind kind = Kind::kReplace;
  std::string name;  // as the user gave it, for messages
  // kReplace: the file to make or replace, links resolved; kDirect: the name to open.
  std::string path;
  bool exists = false;  // kReplace: there is a file now, whose mode the new one keeps
  unsigned mode = 0;    // its permission bits
  bool identified = false;  // the device and inode below name what is there now
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// Finds where `name` leads. Returns an empty string, or why it cannot be written
// (a missing folder, a folder as the name, a loop of links).
std::string resolveOutput(const std::string& name, OutputTarget& target);

// Whether the target is the file at `path` (after links, or standard output's file).
bool isSameFile(const OutputTarget& target, const std::string& path);

// Whether what is written goes to standard output: "-", or a name for the same file.
bool writesToStandardOutput(const OutputTarget& target);

class OutputFile {
 public:
  // Opens the target for writing: for kReplace a new unnamed file in the target's folder
  // (O_TMPFILE), or where the file system makes none, or /proc/self/fd is not there to
  // name it, a named temporary file there (removed again on failure, on destruction
  // without commit, and on SIGINT, SIGTERM or SIGHUP). SIGXFSZ is ignored until the file
  // is done. On failure returns nullptr and says why in `error`.
  static std::unique_ptr<OutputFile> open(const OutputTarget& target, std::string& error);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() { return stream_; }
  const OutputTarget& target() const { return target_; }
  // Flushes everything to the file (and to the disk for a regular file) and, for
  // kReplace, links the unnamed file in under a hidden name (every signal that can wait
  // waiting until the rename) and renames it, or the temporary file, over the target. False, with the reason in
  // `error`, when any of it fails; the target is then as it was before.
  bool commit(std::string& error);

 private:
  OutputFile() = default;
  void discard();

  OutputTarget target_;
  std::FILE* stream_ = nullptr;
  int fd_ = -1;
  std::string temporary_;    // the named temporary file, or the unnamed one's name once linked
  bool unnamed_ = false;      // kReplace written into a file with no name yet
  bool pipeSignalIgnored_ = false;
  bool sizeSignalIgnored_ = false;
};
