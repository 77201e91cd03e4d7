#include "cli/parallel_audit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "audit/ranges.h"
#include "cli/parallel_mode.h"
#include "cli/parallel_runs.h"
#include "cli/parallel_workers.h"

namespace {

// A finding as a piece up a worker's pipe: its line, hand and kind, then its message.
constexpr std::size_t kFindingHead = sizeof(std::uint64_t) + sizeof(std::uint32_t) + 1;

// Into `piece`, whose room is used again from finding to finding.
void encode(const audit::Finding& f, std::string& piece) {
  piece.assign(kFindingHead, '\0');
  std::memcpy(piece.data(), &f.line, sizeof f.line);
  std::memcpy(piece.data() + sizeof f.line, &f.hand, sizeof f.hand);
  piece[kFindingHead - 1] = f.rules ? '1' : '0';
  piece += f.message;
}

bool decode(std::string_view piece, audit::Finding& f) {
  if (piece.size() < kFindingHead) return false;
  std::memcpy(&f.line, piece.data(), sizeof f.line);
  std::memcpy(&f.hand, piece.data() + sizeof f.line, sizeof f.hand);
  f.rules = piece[kFindingHead - 1] == '1';
  f.message.assign(piece.substr(kFindingHead));
  return true;
}

// Takes a worker's findings into the report. Only the taking side of a mode is used:
// the audit replays its ranges with its own reading of the log, not a Subject.
class AuditTaking : public parallel::Mode {
 public:
  explicit AuditTaking(audit::RangedAudit& ranged) : ranged_(ranged) {}
  std::unique_ptr<parallel::Route> route(Subject&, parallel::Output&) const override { return nullptr; }
  void take(parallel::Tag, std::string_view piece, bool) override {
    // Decoded into one finding whose room is used again.
    if (decode(piece, taken_)) {
      ranged_.add(taken_);
    } else {
      garbled_ = true;
    }
  }
  int finish(const parallel::Ending&) override { return 0; }
  bool garbled() const { return garbled_; }

 private:
  audit::RangedAudit& ranged_;
  audit::Finding taken_{};
  bool garbled_ = false;
};

// The worker for range `range`: replays it and sends its findings up the pipe.
[[noreturn]] void workerMain(audit::RangedAudit& ranged, std::size_t range, int fd) {
  parallel::PipeWriter pipe(fd);
  ranged.shareCache(ranged.ranges());
  bool changed = false;
  std::string piece;
  const std::size_t next = ranged.replay(
      range,
      [&pipe, &piece](const audit::Finding& f) {
        encode(f, piece);
        pipe.piece(parallel::kOut, piece);
      },
      changed);
  parallel::RangeEnd end;
  end.next = next == audit::RangedAudit::kLogEnd ? parallel::kLogEnd : static_cast<std::uint32_t>(next);
  end.changed = changed;
  pipe.end(end);
  ::_exit(0);
}

}  // namespace

audit::Report auditInProcesses(const std::string& log, unsigned jobs) {
  struct stat info {};
  if (jobs < 2 || ::stat(log.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return audit::auditFileReport(log);
  audit::RangedAudit ranged(log);
  if (!ranged.usable() || ranged.plan(jobs) < 2) return ranged.auditAlone();

  std::cout.flush();
  std::cerr.flush();
  parallel::Workers workers;
  // Worker i replays range i + 1; range 0 is this process's.
  if (!workers.start(ranged.ranges() - 1, [&](std::size_t index, int fd) { workerMain(ranged, index + 1, fd); })) {
    return ranged.auditAlone();
  }
  std::vector<std::uint32_t> planned;
  for (std::size_t range = 0; range < ranged.ranges(); ++range) planned.push_back(ranged.firstHand(range));
  parallel::tellRanges("ranges", planned);
  std::vector<std::uint32_t> used{0};
  ranged.shareCache(ranged.ranges());
  ranged.beginReport();
  bool changed = false;
  std::size_t next = ranged.replay(0, [&ranged](const audit::Finding& f) { ranged.add(f); }, changed);
  AuditTaking taking(ranged);
  std::size_t skippedFrom = 0;
  bool stopped = false;
  while (next != audit::RangedAudit::kLogEnd && !changed) {
    // The ranges before this one were taken over by the range that reached it.
    const std::size_t index = next - 1;
    used.push_back(ranged.firstHand(next));
    workers.stop(skippedFrom, index);
    skippedFrom = index + 1;
    parallel::RangeEnd end;
    if (!parallel::copyWorker(workers.fd(index), taking, end) || taking.garbled()) {
      stopped = true;
      break;
    }
    changed = end.changed;
    next = end.next == parallel::kLogEnd ? audit::RangedAudit::kLogEnd : end.next;
  }
  workers.stop(skippedFrom, workers.size());
  // A worker that stopped before its end, or a file changed on disk while it was read:
  // one process audits what is there now.
  // (Then no range's findings are used: nothing is told of them.)
  if (stopped || changed) return audit::auditFileReport(log);
  parallel::tellRanges("used", used);
  return ranged.takeReport();
}
