#pragma once
// Running the program under test from a test: its command line through the shell, with
// standard output and error sent to files and read back, and the exit status as the
// shell reports it; and a temporary folder for the run.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace run_program {

// How a run ended.
struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended the run
  std::string out;
  std::string err;
};

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// `s` as one word of a shell command line.
inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The status std::system returned, as the shell says it: the exit status, or 128 + the
// signal that ended the command.
inline int exitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// Runs the shell line `command`, which sends standard output to `outFile` and standard
// error to `errFile`; returns its status and both streams.
inline Outcome run(const std::string& command, const std::string& outFile, const std::string& errFile) {
  const int raw = std::system(command.c_str());
  return {exitStatus(raw), readAll(outFile), readAll(errFile)};
}

// A fresh folder under the system's temporary folder, named `prefix` and six random
// characters; removed with everything in it with the object.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace run_program
