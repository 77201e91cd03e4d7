#include "cli/parallel_summary.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <utility>
#include <vector>

#include "cli/fd_write.h"
#include "texts/headless.h"
#include "replay/subject.h"
#include "tiles/text.h"

namespace {

// Set in a worker of several logs (batch.cpp): its one log is replayed by one process.
constexpr const char* kBatchWorkerVariable = "MAHJONG_REPLAY_WORKER";
constexpr std::uint64_t kAutomaticFrom = std::uint64_t{8} << 20;
constexpr unsigned kAutomaticMost = 16;
// How far past the hand where a run would start best a better start is looked for.
constexpr std::uint32_t kStartSearch = 64;
// A worker's pipe holds this much (where the system allows), so that a worker seldom
// waits for its turn to be read.
constexpr std::size_t kPipeBytes = std::size_t{1} << 20;

// What a worker sends its parent: pieces of standard output and standard error, in the
// order the replay wrote them, then where its run ended.
enum Tag : char { kOut = 1, kErr = 2, kEnd = 3 };
// kEnd's run end when the log is used up.
constexpr std::uint32_t kLogEnd = UINT32_MAX;

// What the runs are for: the summary lines and messages of --summary, or the findings of
// --check (each message with the line it was made at, the summary lines dropped).
struct Purpose {
  bool utf8 = false;
  // Set for --check: called with each finding, in the order one process makes them.
  std::function<void(std::uint64_t, const std::string&)> finding;
  bool check() const { return static_cast<bool>(finding); }
};

// A finding as a piece of output: its line, then its text.
std::string findingPiece(std::uint64_t line, const std::string& text) {
  std::string piece(sizeof line, '\0');
  std::memcpy(piece.data(), &line, sizeof line);
  return piece + text;
}
void handFinding(const Purpose& purpose, std::string_view piece) {
  std::uint64_t line = 0;
  if (piece.size() < sizeof line) return;
  std::memcpy(&line, piece.data(), sizeof line);
  purpose.finding(line, std::string(piece.substr(sizeof line)));
}

// A worker's pipe, read a large piece at a time.
class PipeReader {
 public:
  explicit PipeReader(int fd) : fd_(fd), buffer_(1 << 16) {}
  bool read(char* data, std::size_t size) {
    while (size > 0) {
      if (at_ == end_) {
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at_ = 0;
        end_ = static_cast<std::size_t>(n);
      }
      const std::size_t n = std::min(size, end_ - at_);
      std::memcpy(data, buffer_.data() + at_, n);
      at_ += n;
      data += n;
      size -= n;
    }
    return true;
  }

 private:
  int fd_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

// Where the replay's output goes: on at once, or held back while a step is tried
// whose output may belong to the next run.
class Output {
 public:
  using Writer = std::function<void(Tag, std::string_view)>;
  explicit Output(Writer writer) : writer_(std::move(writer)) {}
  void write(Tag tag, std::string_view bytes) {
    if (bytes.empty()) return;
    if (holding_) {
      held_.emplace_back(tag, std::string(bytes));
    } else {
      writer_(tag, bytes);
    }
  }
  void hold() { holding_ = true; }
  // Ends holding: what was held is written, or dropped.
  void release(bool write) {
    holding_ = false;
    if (write) {
      for (const auto& [tag, bytes] : held_) writer_(tag, bytes);
    }
    held_.clear();
  }

 private:
  Writer writer_;
  bool holding_ = false;
  std::vector<std::pair<Tag, std::string>> held_;
};

// The summary stream: each flushed piece goes to the output as standard output (the
// engine flushes after every summary line).
class SummaryBuffer : public std::streambuf {
 public:
  explicit SummaryBuffer(Output& out) : out_(out) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    out_.write(kOut, pending_);
    pending_.clear();
    return 0;
  }

 private:
  Output& out_;
  std::string pending_;
};

// The engine's output routed to `out`: summary lines (decoded when `utf8`) and messages;
// for --check only the messages, each with its line.
class Routing {
 public:
  Routing(Subject& subject, Output& out, const Purpose& purpose)
      : subject_(subject), buffer_(out), stream_(purpose.check() ? nullptr : &buffer_) {
    if (purpose.utf8 && !purpose.check()) decoded_ = std::make_unique<Utf8Lines>(stream_);
    subject.setSummaryStream(decoded_ ? decoded_->stream() : stream_);
    if (purpose.check()) {
      subject.setMessageSink(
          [&out, &subject](const std::string& text) { out.write(kErr, findingPiece(subject.lastLineNumber(), text)); });
    } else {
      subject.setMessageSink([&out](const std::string& text) { out.write(kErr, text + '\n'); });
    }
  }
  ~Routing() {
    decoded_.reset();
    stream_.flush();
    subject_.setSummaryStream(std::cout);
    subject_.setMessageSink({});
  }
  Routing(const Routing&) = delete;
  Routing& operator=(const Routing&) = delete;

 private:
  Subject& subject_;
  SummaryBuffer buffer_;
  std::ostream stream_;
  std::unique_ptr<Utf8Lines> decoded_;
};

// Where a run may start: a hand, and the replay's state after the first step there when
// the replay starts at that hand afresh.
struct Start {
  std::uint32_t hand;
  std::string state;
};

// Replays on until the log is used up (kLogEnd) or until the replay reaches one of
// starts[next...] in the state a run starting there begins with (its index): from there
// that run's worker writes the same. The step into a start is held back until that is
// known.
std::uint32_t replayRun(Subject& subject, const std::vector<Start>& starts, std::size_t next, Output& out) {
  while (true) {
    while (next < starts.size() && subject.readIntoHand(starts[next].hand)) ++next;
    const bool atStart = next < starts.size() && subject.nextStepStartsHand(starts[next].hand);
    if (atStart) out.hold();
    const bool more = subject.run();
    if (atStart) {
      const bool same =
          more && subject.lastStepSetUpEverySeat() && subject.replayState() == starts[next].state;
      out.release(!same);
      if (same) return static_cast<std::uint32_t>(next);
      ++next;
    }
    if (!more) return kLogEnd;
  }
}

// Up to `runs - 1` starts, near the even cuts of the hands: hands whose set-up gives
// every seat a line, so that nothing but the credits comes from the hand before.
std::vector<Start> findStarts(Subject& subject, unsigned runs) {
  std::vector<Start> starts;
  std::ostream nowhere(nullptr);
  subject.setSummaryStream(nowhere);
  subject.setMessageSink([](const std::string&) {});
  const std::uint64_t hands = subject.roundCount;
  std::uint32_t from = 1;
  for (unsigned k = 1; k < runs; ++k) {
    const auto even = static_cast<std::uint32_t>(hands * k / runs);
    const std::uint32_t first = std::max(from, even);
    for (std::uint32_t h = first; h < hands && h - first < kStartSearch; ++h) {
      subject.startAtHand(h);
      if (subject.run() && subject.lastStepSetUpEverySeat()) {
        starts.push_back({h, subject.replayState()});
        from = h + 1;
        break;
      }
    }
  }
  subject.setSummaryStream(std::cout);
  subject.setMessageSink({});
  subject.startAtHand(0);
  return starts;
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;  // the read end of its pipe
};

void stopWorkers(std::vector<Worker>& workers, std::size_t from) {
  for (std::size_t i = from; i < workers.size(); ++i) {
    if (workers[i].pid > 0) ::kill(workers[i].pid, SIGKILL);
  }
}

// The worker for starts[index]: replays its run and sends its output up the pipe.
[[noreturn]] void workerMain(Subject& subject, const std::vector<Start>& starts, std::size_t index, int fd,
                             const Purpose& purpose) {
  // Pieces are sent a pipe's worth at a time (the parent reads them only in turn).
  std::string pending;
  auto send = [&pending, fd] {
    if (!writeAll(fd, pending)) ::_exit(1);
    pending.clear();
  };
  auto writer = [&](Tag tag, std::string_view bytes) {
    char head[5];
    head[0] = tag;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(head + 1, &size, sizeof size);
    pending.append(head, sizeof head);
    pending += bytes;
    if (pending.size() >= kPipeBytes / 2) send();
  };
  Output out(writer);
  // The processes share the memory one process keeps hands in.
  subject.logs.setCacheBudget(GameLog::kCachedBytes / (starts.size() + 1));
  std::uint32_t end;
  {
    Routing routing(subject, out, purpose);
    subject.startAtHand(starts[index].hand);
    end = replayRun(subject, starts, index + 1, out);
  }
  // Where the run ended, whether the file was found changed (its run then ended early),
  // and why the log could not be read on.
  std::string tail(sizeof end, '\0');
  std::memcpy(tail.data(), &end, sizeof end);
  tail += subject.logs.changedOnDisk() ? '1' : '0';
  const GameLog::LoadResult& problem = subject.logs.inputProblem();
  if (!problem) tail += text::printable(problem.problem);
  writer(kEnd, tail);
  send();
  ::_exit(0);
}

// Copies a worker's output to this process's own (for --check, hands on its findings), up
// to its end; false when the worker ended without one. `changed` is set when its run
// found the file changed on disk.
bool copyWorker(int fd, const Purpose& purpose, std::uint32_t& end, std::string& problem, bool& changed) {
  PipeReader pipe(fd);
  std::vector<char> piece(1 << 16);
  while (true) {
    char head[5];
    if (!pipe.read(head, sizeof head)) return false;
    std::uint32_t size;
    std::memcpy(&size, head + 1, sizeof size);
    if (head[0] == kEnd) {
      std::string tail(size, '\0');
      if (size < sizeof end + 1 || !pipe.read(tail.data(), size)) return false;
      std::memcpy(&end, tail.data(), sizeof end);
      if (tail[sizeof end] == '1') changed = true;
      problem = tail.substr(sizeof end + 1);
      std::cout.flush();
      return true;
    }
    if (purpose.check()) {
      std::string bytes(size, '\0');
      if (!pipe.read(bytes.data(), size)) return false;
      if (head[0] == kErr) handFinding(purpose, bytes);
      continue;
    }
    // Standard output is flushed before a piece of standard error (which is not
    // buffered), so that the two keep their order where they go to one file.
    if (head[0] == kErr) std::cout.flush();
    std::ostream& to = head[0] == kOut ? std::cout : std::cerr;
    while (size > 0) {
      const std::size_t n = std::min<std::size_t>(size, piece.size());
      if (!pipe.read(piece.data(), n)) return false;
      to.write(piece.data(), static_cast<std::streamsize>(n));
      size -= static_cast<std::uint32_t>(n);
    }
  }
}

unsigned coresNow() {
  long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) cores = std::min<long>(cores, CPU_COUNT(&set));
  return cores > 0 ? static_cast<unsigned>(cores) : 1;
}

}  // namespace

bool parseJobs(std::string_view text, unsigned& jobs) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxJobs) return false;
  jobs = value;
  return true;
}

unsigned availableCores() { return coresNow(); }

unsigned automaticSummaryJobs(const std::string& log) {
  if (std::getenv(kBatchWorkerVariable) != nullptr) return 1;
  struct stat info {};
  if (::stat(log.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 1;
  if (static_cast<std::uint64_t>(info.st_size) < kAutomaticFrom) return 1;
  return std::min(coresNow(), kAutomaticMost);
}

namespace {

std::optional<int> parallelRuns(const std::string& log, unsigned jobs, const Purpose& purpose) {
  if (jobs < 2) return std::nullopt;
  struct stat info {};
  if (::stat(log.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

  // The whole log first, quietly: one process replays a log the loader has something to
  // say about, so that its messages come where they always come.
  // What the loader finds later (a hand changed on disk when it is read again) goes
  // where the replay's messages go, as in one process.
  bool quiet = true;
  std::unique_ptr<Subject> subject;
  {
    std::ostringstream discarded;
    std::streambuf* const errors = std::cerr.rdbuf(discarded.rdbuf());  // "Open file error!"
    // --check lists every finding of the loader, those of lines the format drops too.
    GameLog::FindingSink loaderSink;
    if (purpose.check()) loaderSink = [&quiet](const GameLog::Finding&) { quiet = false; };
    subject = std::make_unique<Subject>(
        log, [&quiet](const std::string&) { quiet = false; }, loaderSink, Subject::Indexing::kWhole);
    std::cerr.rdbuf(errors);
  }
  subject->setMessageSink({});
  if (!quiet || !subject->loadProblem().empty() || !subject->logs.inputProblem() || subject->roundCount < 2) {
    return std::nullopt;
  }
  const std::vector<Start> starts = findStarts(*subject, std::min<unsigned>(jobs, subject->roundCount));
  // No start found: this process replays the whole log, as the first run would, with
  // the hands it has indexed already rather than reading the log afresh.
  // Finding the starts reads hands again, and says nothing: a file changed since it was
  // indexed is one process's to replay and report.
  if (subject->checkFile() != GameLog::Change::kUnchanged) return std::nullopt;
  subject->setCheckTileCodes(purpose.check());

  // Every worker before any output: one that cannot be started leaves one process to do
  // it all, with nothing written yet.
  std::cout.flush();
  std::cerr.flush();
  const pid_t parent = ::getpid();
  std::vector<Worker> workers(starts.size());
  bool started = true;
  for (std::size_t i = 0; i < starts.size() && started; ++i) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      started = false;
      break;
    }
    ::fcntl(ends[0], F_SETPIPE_SZ, static_cast<int>(kPipeBytes));
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      started = false;
      break;
    }
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      ::close(ends[0]);
      for (std::size_t j = 0; j < i; ++j) ::close(workers[j].fd);
      workerMain(*subject, starts, i, ends[1], purpose);
    }
    ::close(ends[1]);
    workers[i] = {pid, ends[0]};
  }
  auto reap = [&] {
    for (Worker& w : workers) {
      if (w.fd >= 0) ::close(w.fd);
      if (w.pid > 0) ::waitpid(w.pid, nullptr, 0);
    }
  };
  if (!started) {
    stopWorkers(workers, 0);
    reap();
    return std::nullopt;
  }

  // The first run here, written as it goes; then each run that takes over, in order.
  Output direct([&purpose](Tag tag, std::string_view bytes) {
    if (purpose.check()) {
      if (tag == kErr) handFinding(purpose, bytes);
      return;
    }
    std::ostream& to = tag == kOut ? std::cout : std::cerr;
    to.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    to.flush();
  });
  subject->logs.setCacheBudget(GameLog::kCachedBytes / (starts.size() + 1));
  std::uint32_t end;
  {
    Routing routing(*subject, direct, purpose);
    end = replayRun(*subject, starts, 0, direct);
  }
  std::string problem;
  if (!subject->logs.inputProblem()) problem = text::printable(subject->logs.inputProblem().problem);
  // A run that found the file changed ends the log there, as in one process: status 1
  // (the message came with the run's output).
  bool changed = subject->logs.changedOnDisk();
  int status = 0;
  std::size_t skippedFrom = 0;
  while (end != kLogEnd) {
    // The runs before this one were taken over by the run that reached it.
    for (std::size_t i = skippedFrom; i < end; ++i) ::kill(workers[i].pid, SIGKILL);
    const std::uint32_t index = end;
    skippedFrom = index + 1;
    if (!copyWorker(workers[index].fd, purpose, end, problem, changed)) {
      int how = 0;
      ::waitpid(workers[index].pid, &how, 0);
      workers[index].pid = -1;
      std::cout.flush();
      std::cerr << "mahjong-replay: " << text::printable(log) << ": the process replaying from hand "
                << starts[index].hand + 1 << " stopped before its end"
                << (WIFSIGNALED(how) ? " (signal " + std::to_string(WTERMSIG(how)) + ")" : std::string()) << std::endl;
      status = 1;
      break;
    }
  }
  stopWorkers(workers, skippedFrom);
  reap();
  // --check says nothing of its own about a log that cannot be read on: the replay's
  // findings say what it found.
  if (purpose.check()) return status;
  if (status == 0 && !problem.empty()) {
    std::cout.flush();
    std::cerr << "mahjong-replay: " << problem << std::endl;
    status = 1;
  }
  if (changed) status = 1;
  return status;
}

}  // namespace

std::optional<int> parallelSummary(const std::string& log, bool utf8, unsigned jobs) {
  Purpose purpose;
  purpose.utf8 = utf8;
  return parallelRuns(log, jobs, purpose);
}

std::optional<int> parallelCheck(const std::string& log, unsigned jobs,
                                 const std::function<void(std::uint64_t, const std::string&)>& finding) {
  Purpose purpose;
  purpose.finding = finding;
  return parallelRuns(log, jobs, purpose);
}
