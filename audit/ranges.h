#pragma once
// The audit of one large log in ranges of hands, each replayed by a process of its own
// (the caller makes them, and hands their findings back in the order of the log), with
// a report byte for byte that of one process.
//
// A range starts at a hand whose first record sets it up. What one process carries into
// such a hand is small: the scores and what the hand before has left to say (its wins
// without a tai record, told when the next hand begins); the seats and the table start
// afresh. So a range's replay begins quietly at the hand before its own and speaks from
// its first hand on; the range before hands over to it only where its own carried state
// at that hand is the one the range started with (Auditor::carriedState), and otherwise
// goes on through it. The findings of one process are then made in the same order, and
// the parent takes them into one bound of kept findings as one process does: the cap
// and the count of those left out are one process's too.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audit/audit.h"

namespace audit {

class RangedAudit {
 public:
  // The range that a range's replay ran into when the log is used up.
  static constexpr std::size_t kLogEnd = SIZE_MAX;

  // Loads the log at `path`; what the loader says goes into a report of at most `limit`
  // findings kept, as in one process.
  explicit RangedAudit(const std::string& path, std::size_t limit = kMaxFindings);
  ~RangedAudit();
  RangedAudit(const RangedAudit&) = delete;
  RangedAudit& operator=(const RangedAudit&) = delete;

  // False when the log is one process's work: it cannot be read, the loader has
  // something to say about it (its findings come first in one process), or it holds
  // fewer than two hands.
  bool usable() const;
  std::uint32_t handCount() const;

  // Cuts the log into up to `most` ranges near the even cuts of its hands (each cut
  // moved on by a few hands at most to one a range can start at); returns how many there
  // are, 1 when no hand after the first can start one.
  std::size_t plan(unsigned most);
  std::size_t ranges() const;
  // The first hand (0-based) of range `range`.
  std::uint32_t firstHand(std::size_t range) const;

  // Replays range `range`, telling each of its findings to `sink` in the order one
  // process makes them; returns the range that took over from it, or kLogEnd when it
  // went on to the log's end. `changed` is set when the file was found changed on disk
  // (the report is then no longer one process's: audit it in one).
  using Sink = std::function<void(const Finding&)>;
  std::size_t replay(std::size_t range, const Sink& sink, bool& changed);

  // The processes share the memory one process keeps hands in.
  void shareCache(std::size_t processes);

  // The report of one process, this one, from the log loaded here (for a log that is
  // one process's work, read once): instead of the calls below.
  Report auditAlone();

  // In the parent: the turn-order findings, which one process makes before any other;
  // then each range's findings as they come, in the order of the log; then the report.
  void beginReport();
  void add(const Finding& finding);
  Report takeReport();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace audit
