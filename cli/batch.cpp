#include "cli/batch.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "cli/batch_files.h"
#include "cli/fd_write.h"
#include "cli/parallel_plan.h"
#include "cli/text_fields.h"
#include "cli/text_output.h"
#include "tiles/text.h"

extern char** environ;

namespace batch {
namespace {

// kWorkerVariable is set in a worker's environment, so that the one-file mode it runs
// never starts workers of its own (a folder that holds no log is handed to it as a LOG).
bool isWorker() { return std::getenv(kWorkerVariable) != nullptr; }

std::string tsvField(std::string_view text) { return tsvText(validUtf8(text)); }

std::string jsonField(std::string_view text) { return jsonString(validUtf8(text)); }

// One file to run the mode on.
struct Job {
  std::string file;
  int out = -1;  // its captured standard output and standard error
  int err = -1;
  pid_t pid = 0;
  bool done = false;
  int status = 0;
  std::string problem;  // what went wrong in starting it, written in its place
  int lost = 0;         // why its output could not be kept (an errno), or 0
  bool here = false;    // read in this process (a file added up: added already)
};

// How many files may be started but not yet written: a few per worker, within the
// descriptors this process may open.
std::size_t filesAhead(std::size_t workers) {
  rlimit limit{};
  std::size_t files = 8 * workers;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    // Room for what the process holds besides (standard streams, a folder being listed,
    // the log a file is read from here, the signal and report descriptors); under a low
    // limit, running out is met by running fewer at once.
    constexpr rlim_t kOthers = 16;
    const std::size_t fit = limit.rlim_cur > kOthers + 2 ? static_cast<std::size_t>(limit.rlim_cur - kOthers) / 2 : 1;
    files = std::min(files, fit);
  }
  return std::max<std::size_t>(files, 1);
}

// Workers, their signals and the order their output is written in.
class Runner {
 public:
  Runner(const std::vector<std::string>& logs, Mode& mode, unsigned jobs, bool* stopped)
      : logs_(logs), mode_(mode), joining_(mode.joining()), mostWorkers_(jobs), stopped_(stopped) {
    sigemptyset(&stopSignals_);
    sigaddset(&stopSignals_, SIGINT);
    sigaddset(&stopSignals_, SIGTERM);
    sigemptyset(&waitSignals_);
    sigaddset(&waitSignals_, SIGINT);
    sigaddset(&waitSignals_, SIGTERM);
    sigaddset(&waitSignals_, SIGCHLD);
    // SIGINT and SIGTERM are taken between steps, and while output waits for a reader;
    // SIGCHLD must be delivered (not ignored) for the workers to be waited for.
    sigprocmask(SIG_BLOCK, &waitSignals_, &oldMask_);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &byDefault, &oldChild_);
    stopFd_ = ::signalfd(-1, &stopSignals_, SFD_NONBLOCK | SFD_CLOEXEC);
    // Where workers say that their output could not be kept; without it, they cannot.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      reportRead_ = ends[0];
      reportWrite_ = ends[1];
      ::fcntl(reportRead_, F_SETFL, ::fcntl(reportRead_, F_GETFL) | O_NONBLOCK);
    }
  }
  ~Runner() {
    for (const int fd : {stopFd_, reportRead_, reportWrite_}) {
      if (fd >= 0) ::close(fd);
    }
    sigaction(SIGCHLD, &oldChild_, nullptr);
    sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
  }
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  int run() {
    // Files added up: their order does not matter, so no folder is held whole.
    Files files(logs_, joining_ != Joining::kAdded);
    limit_ = std::max<std::size_t>(1, mostWorkers_ > 0 ? mostWorkers_ : parallel::availableCores());
    const std::size_t ahead = filesAhead(limit_);
    std::size_t running = 0;
    bool more = true;
    std::optional<std::string> retry;  // a file no worker could be started for yet
    // Behind a slow file, the files after it are read ahead only so far: each one waiting
    // to be written holds two descriptors and its output. jobs_ holds the files started
    // and not yet written, in order.
    const auto canStart = [&] { return (more || retry) && running < limit_ && jobs_.size() < ahead; };
    for (;;) {
      while (canStart()) {
        std::string file;
        if (retry) {
          file = std::move(*retry);
          retry.reset();
        } else if (!files.next(file)) {
          more = false;
          break;
        }
        jobs_.emplace_back();
        jobs_.back().file = std::move(file);
        const Started started = start(jobs_.back());
        if (started == Started::kRunning) ++running;
        if (started != Started::kNoRoom) continue;
        // Out of processes or descriptors: fewer at once from now on; with none running,
        // the file is read here, and written before the next is read.
        limit_ = std::max<std::size_t>(1, running);
        if (running > 0) {
          retry = std::move(jobs_.back().file);
          jobs_.pop_back();
        } else if (!runHere(jobs_.back())) {
          return stop(stopping_ ? 128 + stopping_ : 1);
        }
        break;
      }
      for (;;) {
        int raw = 0;
        const pid_t pid = ::waitpid(-1, &raw, WNOHANG);
        if (pid <= 0) break;
        const auto found = byPid_.find(pid);
        if (found == byPid_.end()) continue;
        {
          Job& job = *found->second;
          byPid_.erase(found);
          job.done = true;
          readReports();
          if (const auto lost = lostBy_.find(pid); lost != lostBy_.end()) {
            job.lost = lost->second;
            lostBy_.erase(lost);
          }
          job.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
          if (WIFSIGNALED(raw)) {
            job.problem = "mahjong-replay: " + text::printable(job.file) + ": the worker reading it was stopped by " +
                          "signal " + std::to_string(WTERMSIG(raw)) + " (" + ::strsignal(WTERMSIG(raw)) + ")\n";
          }
          --running;
        }
      }
      while (!jobs_.empty() && jobs_.front().done) {
        if (!emit(jobs_.front())) return stop(stopping_ ? 128 + stopping_ : 1);
        status_ = std::max(status_, jobs_.front().status);
        close(jobs_.front());
        jobs_.pop_front();
      }
      if (!more && !retry && jobs_.empty()) break;
      if (canStart()) continue;
      siginfo_t info{};
      const int signal = ::sigwaitinfo(&waitSignals_, &info);
      if (signal == SIGINT || signal == SIGTERM) return stop(128 + signal);
    }
    // No file gave any results: still a table, or an array.
    std::string closing;
    if (joining_ == Joining::kArray) closing = jsonOpen_ ? "\n]\n" : "[]\n";
    if (joining_ == Joining::kTable && !headerWritten_) closing = "file\t" + std::string(mode_.tableHeader());
    if (!put(1, closing)) return stop(stopping_ ? 128 + stopping_ : 1);
    return status_;
  }

 private:
  enum class Started { kRunning, kFailed, kNoRoom };

  // Starts a worker on the job's file: kFailed (the job then done, with its problem)
  // when none can be, kNoRoom (nothing kept) when the processes or descriptors this
  // process may have are used up for now.
  Started start(Job& job) {
    std::string why;
    if (!makeCaptures(job, why)) {
      if (errno == EMFILE || errno == ENFILE) return noRoom(job);
      close(job);
      return failed(job, why);
    }
    // Everything the worker needs is made before fork: it then only calls exec.
    std::vector<std::string> args = {"mahjong-replay"};
    for (std::string& option : mode_.workerOptions()) args.push_back(std::move(option));
    args.emplace_back("--");
    args.push_back(job.file);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The worker's report descriptor, in the marker that makes it a worker.
    std::string marker = std::string(kWorkerVariable) + "=" + std::to_string(kReportFd);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string_view(*e).rfind(std::string(kWorkerVariable) + "=", 0) != 0) envp.push_back(*e);
    }
    envp.push_back(marker.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) {
      if (errno == EAGAIN || errno == ENOMEM) return noRoom(job);
      return failed(job, std::string("cannot start a worker: ") + std::strerror(errno));
    }
    if (pid == 0) {
      // A worker ends with the run, however the run ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(1);
      ::dup2(job.out, 1);
      ::dup2(job.err, 2);
      if (reportWrite_ == kReportFd) {
        ::fcntl(kReportFd, F_SETFD, 0);
      } else if (reportWrite_ >= 0) {
        ::dup2(reportWrite_, kReportFd);
      } else {
        ::close(kReportFd);
      }
      // A file-size limit makes a write to the captured files fail (EFBIG), which the
      // worker reports, instead of killing it.
      struct sigaction ignored {};
      ignored.sa_handler = SIG_IGN;
      sigaction(SIGXFSZ, &ignored, nullptr);
      sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
      ::execve("/proc/self/exe", argv.data(), envp.data());
      const std::string message = std::string("mahjong-replay: cannot start a worker: ") + std::strerror(errno) + "\n";
      writeAll(2, message);
      ::_exit(1);
    }
    job.pid = pid;
    byPid_[pid] = &job;
    return Started::kRunning;
  }

  // Makes the job's captured files (its standard output and error) in the temporary
  // folder. False when either cannot be made: errno says why, and `why` in words.
  bool makeCaptures(Job& job, std::string& why) {
    const std::string folder = temporaryFolder();
    job.out = unnamedFile(folder);
    job.err = job.out >= 0 ? unnamedFile(folder) : -1;
    if (job.out >= 0 && job.err >= 0) return true;
    const int error = errno;
    why = "cannot make a temporary file in " + text::printable(folder) + ": " + std::strerror(error);
    errno = error;
    return false;
  }

  Started failed(Job& job, const std::string& why) {
    job.problem = "mahjong-replay: " + text::printable(job.file) + ": " + why + "\n";
    job.done = true;
    job.status = 1;
    return Started::kFailed;
  }

  Started noRoom(Job& job) {
    close(job);
    return Started::kNoRoom;
  }

  // The job's one-file mode in this process, when no worker can be started: into
  // captured files as a worker's output, or, when none can be made either, the file
  // fails as before. SIGINT and SIGTERM then end the run at once (there is no worker
  // to stop and nothing to remove). False when a stop signal was waiting.
  bool runHere(Job& job) {
    if (stopAsked()) return false;
    std::string why;
    if (!makeCaptures(job, why)) {
      close(job);
      failed(job, why);
      return true;
    }
    DescriptorBuffer out(job.out);
    DescriptorBuffer err(job.err);
    std::cout.flush();
    std::cerr.flush();
    std::streambuf* const oldOut = std::cout.rdbuf(&out);
    std::streambuf* const oldErr = std::cerr.rdbuf(&err);
    const std::ios::iostate outState = std::cout.rdstate();
    const std::ios::iostate errState = std::cerr.rdstate();
    sigprocmask(SIG_UNBLOCK, &stopSignals_, nullptr);
    job.status = mode_.runHere(job.file);
    sigprocmask(SIG_BLOCK, &stopSignals_, nullptr);
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    std::cout.clear(outState);
    std::cerr.clear(errState);
    // A file added up is added already: only its messages could be lost.
    if (joining_ != Joining::kAdded) job.lost = out.error() != 0 ? out.error() : err.error();
    job.here = true;
    job.done = true;
    return true;
  }

  // Takes in what the workers have said about output they could not keep. A worker
  // says it before it ends: by the time it is waited for, its line is here.
  void readReports() {
    if (reportRead_ < 0) return;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(reportRead_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      reports_.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t lineEnd = 0;
    while ((lineEnd = reports_.find('\n')) != std::string::npos) {
      long pid = 0;
      int error = 0;
      if (std::sscanf(reports_.substr(0, lineEnd).c_str(), "%ld %d", &pid, &error) == 2 && error > 0) {
        lostBy_[static_cast<pid_t>(pid)] = error;
      }
      reports_.erase(0, lineEnd + 1);
    }
  }

  void close(Job& job) {
    if (job.out >= 0) ::close(job.out);
    if (job.err >= 0) ::close(job.err);
    job.out = job.err = -1;
  }

  // True when SIGINT or SIGTERM is waiting; it is then taken.
  bool stopAsked() {
    const timespec now{0, 0};
    const int signal = ::sigtimedwait(&stopSignals_, nullptr, &now);
    if (signal > 0) stopping_ = signal;
    return signal > 0;
  }

  // Hands a worker's output to the mode to add up: taken only when the worker ended well.
  // False when the run is to stop.
  bool collect(Job& job) {
    if (stopAsked()) return false;
    if (job.status != 0 || job.out < 0 || job.lost != 0 || job.here) return true;
    std::string text;
    std::array<char, 65536> buffer{};
    for (off_t offset = 0;;) {
      const ssize_t n = ::pread(job.out, buffer.data(), buffer.size(), offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      offset += n;
      text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    std::string problem;
    if (!mode_.add(text, problem)) {
      job.problem += "mahjong-replay: " + text::printable(job.file) + ": its worker " + problem + "\n";
      job.status = 1;
    }
    return true;
  }

  // Writes to standard output (1) or error (2); while a reader does not read, SIGINT
  // and SIGTERM end the write. False when the run is to stop: stopped by a signal, or
  // standard output cannot be written (said once). A failure on standard error stops
  // nothing.
  bool put(int fd, std::string_view bytes) {
    if (bytes.empty()) return true;
    int signal = 0;
    const WriteEnd end = writeUnlessStopped(fd, bytes, stopFd_, signal);
    if (end == WriteEnd::kStopped) {
      stopping_ = signal;
      return false;
    }
    if (end == WriteEnd::kFailed && fd == 1) return failedWrite();
    return true;
  }

  // Output that could not all be kept in the temporary folder is cut somewhere: none of
  // it is used, and the file fails. The message, or empty.
  std::string lostOutput(Job& job) const {
    if (job.lost == 0) return {};
    job.status = std::max(job.status, 1);
    return "mahjong-replay: " + text::printable(job.file) + ": its output could not be kept in " +
           text::printable(temporaryFolder()) + ": " + std::strerror(job.lost) + "; it is left out\n";
  }

  // Writes the job's output, as its mode shapes it, then its standard error.
  bool emit(Job& job) {
    if (joining_ == Joining::kAdded) {
      const std::string lost = lostOutput(job);
      if (!collect(job)) return false;
      if (job.err >= 0 && !copyLines(job.err, {}, false, 2)) return false;
      return put(2, job.problem) && put(2, lost);
    }
    const bool header = joining_ == Joining::kTable;
    const std::string prefix = header ? tsvField(job.file) + '\t' : mode_.linePrefix(job.file);
    const bool onlyWhenWell = mode_.onlyWhenWell();
    // Results cut short (a worker that failed while writing, or was killed) would break
    // the table or the array: a file's results are taken only when its worker ended well.
    std::string leftOut = lostOutput(job);
    if (!leftOut.empty()) {
      // Nothing of it is written.
    } else if (onlyWhenWell && job.status != 0 && job.out >= 0 && ::lseek(job.out, 0, SEEK_END) > 0) {
      leftOut = "mahjong-replay: " + text::printable(job.file) + ": its results are left out (status " +
                std::to_string(job.status) + ")\n";
    } else if (job.out >= 0) {
      if (joining_ == Joining::kArray) {
        if (!copyJson(job)) return false;
      } else if (!copyLines(job.out, prefix, header)) {
        return false;
      }
    }
    // Messages go to standard error as they can: a failure there stops nothing.
    if (job.err >= 0 && !copyLines(job.err, {}, false, 2)) return false;
    return put(2, job.problem) && put(2, leftOut);
  }

  // Copies a captured file to `fd`, each line starting with `prefix`. With `header`, its
  // first line is the TSV header: written once, the first time, with "file" before it.
  bool copyLines(int from, std::string_view prefix, bool header, int fd = 1) {
    std::array<char, 65536> buffer{};
    off_t offset = 0;
    bool lineStart = true;
    bool inHeader = header;
    std::string out;
    for (;;) {
      if (stopAsked()) return false;
      const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      offset += n;
      out.clear();
      for (ssize_t i = 0; i < n; ++i) {
        const char c = buffer[static_cast<std::size_t>(i)];
        if (inHeader) {
          if (!headerWritten_) {
            if (lineStart) out += "file\t";
            out += c;
          }
          lineStart = false;
          if (c == '\n') {
            inHeader = false;
            headerWritten_ = true;
            lineStart = true;
          }
          continue;
        }
        if (lineStart) out += prefix;
        out += c;
        lineStart = c == '\n';
      }
      if (!put(fd, out)) return false;
    }
    return true;
  }

  // A file's JSON output as one element of the array of all files: as it is, or as
  // {"file": FILE, KEY: OUTPUT} when the mode names a KEY.
  bool copyJson(const Job& job) {
    const std::string_view key = mode_.arrayKey();
    const bool wrap = !key.empty();
    std::array<char, 65536> buffer{};
    off_t offset = 0;
    bool lineEndHeld = false;  // the array's last line end is left out
    bool first = true;
    for (;;) {
      if (stopAsked()) return false;
      const ssize_t n = ::pread(job.out, buffer.data(), buffer.size(), offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      offset += n;
      std::string out;
      if (first) {
        // Appended, not assigned: GCC 12 at -O3 takes assigning a literal to the empty
        // string for a read of its unset bytes (a false -Wmaybe-uninitialized).
        out.append(jsonOpen_ ? ",\n" : "[\n");
        if (wrap) out += "{\"file\":" + jsonField(job.file) + "," + jsonString(key) + ":";
        jsonOpen_ = true;
        first = false;
      }
      if (lineEndHeld) out += '\n';
      std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
      lineEndHeld = chunk.back() == '\n';
      if (lineEndHeld) chunk.remove_suffix(1);
      out.append(chunk);
      if (!put(1, out)) return false;
    }
    return first || !wrap || put(1, "}");
  }

  bool failedWrite() {
    if (!writeFailed_) {
      const std::string message = std::string("mahjong-replay: cannot write the output: ") + std::strerror(errno) + "\n";
      writeFailed_ = true;
      put(2, message);
    }
    return false;
  }

  // Ends every worker still running, waits for them and closes every captured file.
  int stop(int status) {
    if (status >= 128 && stopped_ != nullptr) *stopped_ = true;
    for (Job& job : jobs_) {
      if (job.pid > 0 && !job.done) ::kill(job.pid, SIGTERM);
    }
    for (Job& job : jobs_) {
      if (job.pid > 0 && !job.done) {
        while (::waitpid(job.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        job.done = true;
      }
      close(job);
    }
    return status;
  }

  // A worker's descriptor for its report.
  static constexpr int kReportFd = 3;

  const std::vector<std::string>& logs_;
  Mode& mode_;
  const Joining joining_;
  const unsigned mostWorkers_;  // 0: one per core
  bool* const stopped_;
  std::deque<Job> jobs_;  // its elements stay where they are as it grows and shrinks
  std::unordered_map<pid_t, Job*> byPid_;  // the running workers' jobs
  std::size_t limit_ = 1;                  // workers at once
  sigset_t stopSignals_{};
  sigset_t waitSignals_{};
  sigset_t oldMask_{};
  struct sigaction oldChild_ {};
  int stopFd_ = -1;
  int reportRead_ = -1;
  int reportWrite_ = -1;
  std::string reports_;                    // what the workers said, up to a line end
  std::unordered_map<pid_t, int> lostBy_;  // workers whose output could not be kept: why
  int status_ = 0;
  int stopping_ = 0;
  bool headerWritten_ = false;
  bool jsonOpen_ = false;
  bool writeFailed_ = false;
};

}  // namespace

bool needsBatch(const std::vector<std::string>& logs) {
  if (isWorker()) return false;
  return logs.size() > 1 || (logs.size() == 1 && isFolder(logs.front()));
}

int run(const std::vector<std::string>& logs, Mode& mode, unsigned jobs, bool* stopped) {
  Runner runner(logs, mode, jobs, stopped);
  return runner.run();
}

}  // namespace batch
