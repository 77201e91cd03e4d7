/*
 * Decides how many processes replay a log and at which hands it is cut. The count comes from a
 * parsed argument, or from the log's size and the cores at hand. findStarts then tries single
 * steps near each even cut and keeps the state each usable hand begins with. Those trials leave
 * the subject with standard output, an empty message sink and the first hand set, so a caller sets
 * its own routes afterwards.
 */
#include "cli/parallel_plan.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>

#include "cli/parallel_mode.h"
#include "replay/subject.h"

namespace parallel {

namespace {

// Set in a worker of several logs (batch.cpp): its one log is replayed by one process.
constexpr const char* kBatchWorkerVariable = "MAHJONG_REPLAY_WORKER";
constexpr std::uint64_t kAutomaticFrom = std::uint64_t{8} << 20;
constexpr unsigned kAutomaticMost = 16;
// How far past the hand where a range would start best a better start is looked for.
constexpr std::uint32_t kStartSearch = 64;

}  // namespace

bool parseJobs(std::string_view text, unsigned& jobs) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: "4x" stops before the end and fails, as do "" and "0". On
  // failure `jobs` keeps its value.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxJobs) return false;
  jobs = value;
  return true;
}

unsigned availableCores() {
  long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) cores = std::min<long>(cores, CPU_COUNT(&set));
  return cores > 0 ? static_cast<unsigned>(cores) : 1;
}

unsigned automaticJobs(const std::string& log) {
  if (std::getenv(kBatchWorkerVariable) != nullptr) return 1;
  struct stat info {};
  if (::stat(log.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 1;
  if (static_cast<std::uint64_t>(info.st_size) < kAutomaticFrom) return 1;
  return std::min(availableCores(), kAutomaticMost);
}

std::vector<Start> findStarts(Subject& subject, const Mode& mode, unsigned ranges) {
  std::vector<Start> starts;
  std::ostream nowhere(nullptr);
  subject.setSummaryStream(nowhere);
  subject.setMessageSink([](const std::string&) {});
  const std::uint64_t hands = subject.roundCount;
  std::uint32_t from = 1;
  for (unsigned k = 1; k < ranges; ++k) {
    // With 10 hands and 4 ranges the even cuts are hands 2, 5 and 7, counted from 0.
    const auto even = static_cast<std::uint32_t>(hands * k / ranges);
    // Starts stay strictly ascending, even where an earlier search ran past this cut. If no hand
    // suits, the cut is dropped and the ranges are fewer.
    const std::uint32_t first = std::max(from, even);
    for (std::uint32_t h = first; h < hands && h - first < kStartSearch; ++h) {
      subject.startAtHand(h);
      if (mode.step(subject) && subject.lastStepSetUpEverySeat()) {
        starts.push_back({h, mode.startState(subject)});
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

}  // namespace parallel
