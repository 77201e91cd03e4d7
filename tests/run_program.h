#pragma once
// Running the program under test from a test: its command line through the shell, with
// standard output and error sent to files and read back, and the exit status as the
// shell reports it; and a temporary folder for the run.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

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

// Starts `program` with `arguments`, standard input from /dev/null and standard output
// and error on pipes whose read ends come back in `out` and `err`; its pid, or -1 with
// nothing started when the pipes cannot be made.
inline pid_t startOnPipes(const std::string& program, const std::vector<std::string>& arguments, int& out,
                          int& err) {
  int outPipe[2];
  int errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  out = outPipe[0];
  err = errPipe[0];
  return pid;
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
