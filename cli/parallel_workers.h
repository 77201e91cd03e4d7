#pragma once
// The worker processes of a replay in several processes: starting them (each with a
// pipe to the parent, and ended with it), stopping them, and what goes through the
// pipe: a range's pieces of output, then its end record.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/parallel_mode.h"

namespace parallel {

// The workers one replay started. They are waited for when this ends.
class Workers {
 public:
  Workers() = default;
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Starts `count` processes, all before any of them writes. Process i runs `body(i, fd)`
  // with the write end of its pipe (and no other pipe of theirs), and must end with
  // _exit, never return. A process ends too when the parent does. False, with every
  // one started stopped, when one cannot be started.
  bool start(std::size_t count, const std::function<void(std::size_t, int)>& body);

  std::size_t size() const { return workers_.size(); }
  // The read end of worker i's pipe.
  int fd(std::size_t i) const { return workers_[i].fd; }
  // Ends workers [from, to) at once (their output is not wanted).
  void stop(std::size_t from, std::size_t to);
  // Waits for worker i to end: the signal that ended it, or 0.
  int wait(std::size_t i);

 private:
  struct Worker {
    pid_t pid = -1;
    int fd = -1;
  };
  void reap();

  std::vector<Worker> workers_;
};

// A worker's side of its pipe: pieces go up a pipe's worth at a time (the parent reads
// a worker only in its turn), then the end record. A pipe that fails ends the worker.
class PipeWriter {
 public:
  explicit PipeWriter(int fd) : fd_(fd) {}
  void piece(Tag tag, std::string_view bytes);
  // The last thing sent: everything is on its way once it returns.
  void end(const RangeEnd& end);

 private:
  void frame(char tag, std::string_view bytes);
  void send();

  int fd_;
  std::string pending_;
};

// The parent's side: hands the pieces a worker sent to `mode.take` until its end record,
// which is put in `end` and handed to `mode.takeEnd`. False when the worker's pipe ended
// before it.
bool copyWorker(int fd, Mode& mode, RangeEnd& end);

}  // namespace parallel
