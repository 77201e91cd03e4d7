#pragma once
// The sums the statistics are made of, kept exact (counts, integer sums and sums of
// squares): sums of parts read on many machines add up to the sums of one run. One
// log's sums are folded an entry of its results at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "results/results.h"

namespace stats {

__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

// n values, their sum and the sum of their squares.
struct Moments {
  std::uint64_t n = 0;
  Wide sum = 0;
  Wide squares = 0;
  void add(std::int64_t value) {
    ++n;
    sum += value;
    squares += Wide{value} * value;
  }
  void add(const Moments& other) {
    n += other.n;
    sum += other.sum;
    squares += other.squares;
  }
  bool operator==(const Moments&) const = default;
};

struct SeatSums {
  std::uint64_t wins = 0;            // win records with 胡
  std::uint64_t selfDrawn = 0;       // win records with 自摸
  std::uint64_t wonHands = 0;        // hands the seat won at least once
  std::uint64_t selfDrawnHands = 0;  // hands the seat won self-drawn at least once
  std::uint64_t dealIns = 0;         // hands whose 胡 win of another seat came off its discard
  std::uint64_t ready = 0;           // hands with a 聽 record of the seat
  std::uint64_t dealerHands = 0;
  std::uint64_t dealerRepeats = 0;   // dealer hands with a run count above 0
  Moments tai;                       // the total tai of each win with a number there
  Moments score;                     // the change of every hand (0 without one)
  std::array<std::uint64_t, 4> placements{};  // games ending 1st, 2nd, 3rd, 4th
  bool operator==(const SeatSums&) const = default;
};

struct Sums {
  std::uint64_t files = 0;
  std::uint64_t games = 0;
  std::uint64_t hands = 0;
  std::uint64_t drawn = 0;
  std::array<SeatSums, 4> seats{};
  bool operator==(const Sums&) const = default;
};

// One log's sums, folded an entry at a time as the results reader hands them over (its
// cut-off entry is not a hand), so that no entry need be kept.
class LogFold {
 public:
  LogFold() { sums_.files = 1; }
  void add(const results::Entry& entry);
  // Hands added.
  std::size_t hands() const { return counted_; }
  // The sums so far, the game still open ending at the last hand added.
  Sums sums() const;

 private:
  Sums sums_;  // without the game still open
  bool inGame_ = false;
  std::optional<std::array<std::int32_t, 4>> gameScores_;
  std::size_t counted_ = 0;
};

// Adds the hands of one log's results (its cut-off entry is not a hand) and counts the
// log as one file. `hands` limits it to the first so many hands (the window counts only
// those its hand list shows); a game cut short there ends at the last hand counted.
void addLog(Sums& sums, const std::vector<results::Entry>& entries, std::size_t hands = SIZE_MAX);
void add(Sums& sums, const Sums& more);

// addLog's count of one log's first hands, kept from call to call: moving the count on
// by a hand adds that hand alone, moving it back starts again from the last checkpoint
// before it. Its sums equal addLog's for the same entries and hands, byte for byte of
// every output. The entries must be the same (and unchanged) from call to call; reset()
// when they are not.
class LogCounter {
 public:
  // The sums of the first `hands` hands of `entries` (as addLog with that limit).
  const Sums& countTo(const std::vector<results::Entry>& entries, std::size_t hands);
  void reset();

 private:
  struct State {
    LogFold fold;
    std::size_t next = 0;  // the entry to look at next
  };
  static constexpr std::size_t kCheckpointEvery = 1024;
  State state_;
  std::vector<State> checkpoints_;  // at 0, kCheckpointEvery, 2 * kCheckpointEvery, ... hands
  Sums shown_;
};

}  // namespace stats
