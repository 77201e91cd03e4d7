#include "python/step_count.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace pymodule {
namespace {

// Parts of fewer hands than this are not worth a replay of their own.
constexpr std::uint32_t kHandsPerPart = 64;
constexpr unsigned kMostParts = 4;
// How far past an even cut a part's start hand is looked for.
constexpr std::uint32_t kStartSearch = 64;
// Steps between two reports of a worker.
constexpr std::uint64_t kReportEvery = 4096;

}  // namespace

std::mutex StepCount::everyMutex_;
std::vector<StepCount*> StepCount::every_;

void StepCount::stopAll() {
  std::lock_guard lock(everyMutex_);
  for (StepCount* c : every_) {
    c->stop_ = true;
    for (std::thread& t : c->workers_) {
      if (t.joinable()) t.join();
    }
  }
}

StepCount::StepCount(const Source& source, std::unique_ptr<Subject> first) {
  const std::uint32_t hands = first->roundCount;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned parts = std::clamp(std::min(cores, hands / kHandsPerPart), 1u, kMostParts);
  starts_.push_back({0, {}});
  std::vector<std::unique_ptr<Subject>> replays;
  if (parts > 1) {
    // The starts: hands whose set-up gives every seat a line, near the even cuts, so
    // that nothing but the credits comes from the hand before.
    std::unique_ptr<Subject> probe = source.open();
    std::uint32_t from = 1;
    for (unsigned k = 1; k < parts; ++k) {
      const std::uint32_t cut = std::max(from, static_cast<std::uint32_t>(std::uint64_t{hands} * k / parts));
      for (std::uint32_t h = cut; h < hands && h - cut < kStartSearch; ++h) {
        probe->startAtHand(h);
        if (probe->run() && probe->lastStepSetUpEverySeat()) {
          starts_.push_back({h, probe->replayState()});
          from = h + 1;
          break;
        }
      }
    }
    replays.push_back(std::move(probe));
  }
  for (std::size_t i = 0; i < starts_.size(); ++i) parts_.push_back(std::make_unique<Part>());
  workers_.emplace_back([this, replay = std::move(first)]() mutable {
    parts_[0]->replay = Replay::kCounting;
    count(0, std::move(replay));
  });
  for (std::size_t i = 1; i < starts_.size(); ++i) {
    std::unique_ptr<Subject> replay = i == 1 ? std::move(replays.front()) : nullptr;
    workers_.emplace_back([this, i, &source, replay = std::move(replay)]() mutable {
      try {
        if (!replay) replay = source.open();
        replay->startAtHand(starts_[i].hand);
      } catch (...) {
        // Without its replay the part counts nothing: the part before goes on through it.
        parts_[i]->replay = Replay::kFailed;
        return;
      }
      parts_[i]->replay = Replay::kCounting;
      count(i, std::move(replay));
    });
  }
  std::lock_guard lock(everyMutex_);
  every_.push_back(this);
}

StepCount::~StepCount() {
  std::lock_guard lock(everyMutex_);
  stop_ = true;
  for (std::thread& t : workers_) {
    if (t.joinable()) t.join();
  }
  every_.erase(std::find(every_.begin(), every_.end(), this));
}

void StepCount::count(std::size_t part, std::unique_ptr<Subject> replay) {
  Part& p = *parts_[part];
  Subject& s = *replay;
  std::size_t next = part + 1;
  std::uint64_t counted = 0;
  std::uint64_t reached = kNone;
  try {
    while (!stop_) {
      while (next < starts_.size() && s.readIntoHand(starts_[next].hand)) ++next;
      const bool atStart = next < starts_.size() && s.nextStepStartsHand(starts_[next].hand);
      const bool more = s.run();
      if (!more) break;
      if (atStart) {
        if (s.lastStepSetUpEverySeat() && s.replayState() == starts_[next].state && counting(next)) {
          // From here the part that starts there counts the same steps, this one too.
          reached = next;
          break;
        }
        ++next;
      }
      if (++counted % kReportEvery == 0) {
        p.counted = counted;
        tell();
      }
    }
  } catch (const std::exception& e) {
    std::lock_guard lock(mutex_);
    if (problem_.empty()) problem_ = e.what();
  }
  p.counted = counted;
  p.next = reached;
  p.finished = true;
  tell();
}

bool StepCount::counting(std::size_t part) const {
  // A part's replay is opened in its own thread, in far less time than a part takes.
  while (parts_[part]->replay == Replay::kOpening) std::this_thread::yield();
  return parts_[part]->replay == Replay::kCounting;
}

void StepCount::tell() {
  { std::lock_guard lock(mutex_); }
  told_.notify_all();
}

std::uint64_t StepCount::known(bool& complete) const {
  std::uint64_t sum = 0;
  std::size_t part = 0;
  complete = false;
  while (true) {
    const Part& p = *parts_[part];
    const bool finished = p.finished.load();
    const std::uint64_t counted = p.counted.load();
    if (!finished) return sum + counted;
    sum += counted;
    const std::uint64_t next = p.next.load();
    if (next == kNone) {
      complete = true;
      return sum;
    }
    part = static_cast<std::size_t>(next);
  }
}

std::uint64_t StepCount::atLeast(std::uint64_t serial) {
  bool complete = false;
  if (const std::uint64_t steps = known(complete); steps >= serial || complete) return steps;
  std::unique_lock lock(mutex_);
  while (true) {
    const std::uint64_t steps = known(complete);
    if (steps >= serial || complete) return steps;
    told_.wait(lock);
  }
}

std::string StepCount::problem() {
  std::lock_guard lock(mutex_);
  return problem_;
}

}  // namespace pymodule
