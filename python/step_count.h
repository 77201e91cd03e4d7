#pragma once
// The steps of a walk through a log, counted ahead of the Python loop by replays in
// worker threads, each over a part of the hands. A part's count stands only when the
// replay before it reaches its first hand in the very state the part started from
// (equal states replay alike, as the program's workers for --summary rely on); else
// that replay goes on through the part itself. So the count is always that of one
// replay from the start.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "python/log_core.h"

namespace pymodule {

class StepCount {
 public:
  // Starts counting the steps of `source`; `first` is a replay of it from the start.
  StepCount(const Source& source, std::unique_ptr<Subject> first);
  // Stops the workers.
  ~StepCount();
  StepCount(const StepCount&) = delete;
  StepCount& operator=(const StepCount&) = delete;

  // The steps known to be there, at least `serial` (counted from 1) when the walk has
  // that many; fewer only when that is all of them. Waits for the workers as long as
  // they have not told. The caller does not hold the GIL.
  std::uint64_t atLeast(std::uint64_t serial);
  // What a worker met that it could not go past (a log unreadable part way), or empty.
  std::string problem();

  // Stops the workers of every count (at the interpreter's exit: they would otherwise
  // go on reading while the process takes down what they read).
  static void stopAll();

 private:
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};

  // Where a part starts: a hand, and the replay's state after its first step when the
  // replay starts at that hand afresh.
  struct Start {
    std::uint32_t hand = 0;
    std::string state;
  };
  enum class Replay { kOpening, kCounting, kFailed };
  struct Part {
    std::atomic<Replay> replay{Replay::kOpening};
    std::atomic<std::uint64_t> counted{0};  // steps so far, the one into its start hand too
    std::atomic<bool> finished{false};
    // Once finished: the part whose count follows (it was reached in its start state),
    // or kNone at the log's end.
    std::atomic<std::uint64_t> next{kNone};
  };

  void count(std::size_t part, std::unique_ptr<Subject> replay);
  // Whether a part's replay counts (waiting while it is opened).
  bool counting(std::size_t part) const;
  void tell();
  // The steps known so far, and whether that is all of them.
  std::uint64_t known(bool& complete) const;

  std::vector<Start> starts_;  // starts_[0] is the log's start
  std::vector<std::unique_ptr<Part>> parts_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable told_;
  std::string problem_;
  std::vector<std::thread> workers_;

  static std::mutex everyMutex_;
  static std::vector<StepCount*> every_;
};

}  // namespace pymodule
