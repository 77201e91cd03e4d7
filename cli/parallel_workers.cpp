/*
 * Forks the workers of one replay and carries their output to the parent as length-prefixed
 * frames, over one pipe per worker. In a worker, PipeWriter gathers frames into large writes and
 * sends the end record last. In the parent, copyWorker reads one pipe until that record and passes
 * the pieces on as they arrive. Numbers cross as raw bytes, which works because both ends are
 * forks of one program.
 */
#include "cli/parallel_workers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "cli/fd_write.h"

namespace parallel {

namespace {

// A worker's pipe holds this much (where the system allows), so that a worker seldom
// waits for its turn to be read.
constexpr std::size_t kPipeBytes = std::size_t{1} << 20;
// The frame of an end record: after the pieces' tags.
constexpr char kEnd = 3;
// A frame's head: its tag and the size of what follows.
constexpr std::size_t kHead = 1 + sizeof(std::uint32_t);

// A worker's pipe, read a large piece at a time.
class PipeReader {
 public:
  explicit PipeReader(int fd) : fd_(fd), buffer_(1 << 16) {}
  // Fills all `size` bytes, over several refills if need be, or returns false when the pipe ends
  // or fails first.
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

template <typename T>
void appendValue(std::string& to, T value) {
  to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool readValue(std::string_view& from, T& value) {
  if (from.size() < sizeof value) return false;
  std::memcpy(&value, from.data(), sizeof value);
  from.remove_prefix(sizeof value);
  return true;
}

}  // namespace

Workers::~Workers() { reap(); }

bool Workers::start(std::size_t count, const std::function<void(std::size_t, int)>& body) {
  const pid_t parent = ::getpid();
  workers_.assign(count, Worker{});
  for (std::size_t i = 0; i < count; ++i) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      // Killed before they are waited for: reap would otherwise block until each worker had ended
      // by itself.
      stop(0, i);
      reap();
      return false;
    }
    ::fcntl(ends[0], F_SETPIPE_SZ, static_cast<int>(kPipeBytes));
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      stop(0, i);
      reap();
      return false;
    }
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      // If the parent died before prctl took effect, no death signal will come; the changed parent
      // id shows it.
      if (::getppid() != parent) ::_exit(1);
      ::close(ends[0]);
      // The fork copied the read ends of earlier pipes. Left open here, they would keep an earlier
      // worker's writes from failing once the parent closes its own end.
      for (std::size_t j = 0; j < i; ++j) ::close(workers_[j].fd);
      body(i, ends[1]);
      ::_exit(1);
    }
    ::close(ends[1]);
    workers_[i] = {pid, ends[0]};
  }
  return true;
}

void Workers::stop(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < workers_.size(); ++i) {
    if (workers_[i].pid > 0) ::kill(workers_[i].pid, SIGKILL);
  }
}

int Workers::wait(std::size_t i) {
  Worker& w = workers_[i];
  if (w.pid <= 0) return 0;
  int how = 0;
  ::waitpid(w.pid, &how, 0);
  // The pid is given up once waited for, so that a later stop or reap cannot reach an unrelated
  // process that got the same number.
  w.pid = -1;
  return WIFSIGNALED(how) ? WTERMSIG(how) : 0;
}

void Workers::reap() {
  for (Worker& w : workers_) {
    // Closed before waiting, so that a worker blocked on a full pipe has its write fail and ends,
    // rather than both sides waiting forever.
    if (w.fd >= 0) ::close(w.fd);
    w.fd = -1;
    if (w.pid > 0) ::waitpid(w.pid, nullptr, 0);
    w.pid = -1;
  }
  workers_.clear();
}

void PipeWriter::piece(Tag tag, std::string_view bytes) {
  frame(tag, bytes);
  // Small pieces are gathered until 512 KiB are pending, which saves a write for each of them.
  if (pending_.size() >= kPipeBytes / 2) send();
}

void PipeWriter::end(const RangeEnd& end) {
  std::string record;
  // The record is the next range (4 bytes), the changed flag (1), the problem's size (4), the
  // problem, then the note. The note needs no size, as it takes the rest: an empty problem and the
  // note "ab" make 11 bytes.
  appendValue(record, end.next);
  record += end.changed ? '1' : '0';
  appendValue(record, static_cast<std::uint32_t>(end.problem.size()));
  record += end.problem;
  record += end.note;
  frame(kEnd, record);
  send();
}

void PipeWriter::frame(char tag, std::string_view bytes) {
  pending_ += tag;
  appendValue(pending_, static_cast<std::uint32_t>(bytes.size()));
  pending_ += bytes;
}

void PipeWriter::send() {
  // Ending without an end record is how the parent learns of the failure: copyWorker then returns
  // false.
  if (!writeAll(fd_, pending_)) ::_exit(1);
  pending_.clear();
}

bool copyWorker(int fd, Mode& mode, RangeEnd& end) {
  PipeReader pipe(fd);
  std::string bytes;
  while (true) {
    char head[kHead];
    // A pipe that ends here, even between two frames, ended before its end record. Pieces already
    // taken stay with the mode.
    if (!pipe.read(head, sizeof head)) return false;
    std::uint32_t size;
    std::memcpy(&size, head + 1, sizeof size);
    bytes.resize(size);
    if (!pipe.read(bytes.data(), size)) return false;
    if (head[0] != kEnd) {
      mode.take(static_cast<Tag>(head[0]), bytes, false);
      continue;
    }
    std::string_view record = bytes;
    std::uint32_t problemSize = 0;
    char changed = 0;
    // Read in the order PipeWriter::end wrote them; a record too short for its own sizes counts as
    // a worker that stopped early.
    if (!readValue(record, end.next) || !readValue(record, changed) || !readValue(record, problemSize) ||
        record.size() < problemSize) {
      return false;
    }
    end.changed = changed == '1';
    end.problem = std::string(record.substr(0, problemSize));
    end.note = std::string(record.substr(problemSize));
    mode.takeEnd(end);
    return true;
  }
}

}  // namespace parallel
