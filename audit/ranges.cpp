#include "audit/ranges.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "audit/audit_loaded.h"
#include "audit/auditor.h"
#include "audit/findings.h"
#include "audit/turn_order.h"
#include "replay/game_log.h"
#include "tiles/text.h"

namespace audit {

namespace {

// A cut is moved on by at most this many hands to one a range can start at.
constexpr std::uint32_t kCutSearch = 8;

}  // namespace

struct RangedAudit::State {
  explicit State(std::size_t limit) : collected(limit) {}
  GameLog log;
  GameLog::LoadResult result;
  bool loaded = false;
  // Whatever the loader says once the log is loaded (a hand changed on disk when it is
  // read again) means the file changed.
  bool heard = false;
  // Where each range after the first starts, and the state it carries in there.
  struct Start {
    std::uint32_t hand;
    std::string carried;
  };
  std::vector<Start> starts;
  Collected collected;
  std::string message;  // a finding's message on its way into `collected`
};

RangedAudit::RangedAudit(const std::string& path, std::size_t limit) : state_(std::make_unique<State>(limit)) {
  State& s = *state_;
  s.result = s.log.loadFile(path, [&s, tell = loaderSink(s.collected)](const GameLog::Finding& f) {
    s.heard = true;
    tell(f);
  });
  s.loaded = s.result.status == GameLog::LoadResult::Status::kLoaded && !s.heard && s.log.handCount() >= 2;
}

RangedAudit::~RangedAudit() = default;

bool RangedAudit::usable() const { return state_->loaded; }

std::uint32_t RangedAudit::handCount() const { return state_->log.handCount(); }

std::size_t RangedAudit::ranges() const { return state_->starts.size() + 1; }

std::uint32_t RangedAudit::firstHand(std::size_t range) const {
  return range == 0 ? 0 : state_->starts[range - 1].hand;
}

namespace {

// The state a range starting at `hand` carries in: a quiet replay from the hand before
// to the set-up of `hand` (reading no further than its end); nothing when it does not
// reach that set-up or the state is too long to compare.
std::optional<std::string> startState(const GameLog& log, std::uint32_t hand) {
  Auditor auditor(log, [](std::uint64_t, std::uint32_t, bool, std::string&&) {}, nullptr, hand - 1, hand + 1);
  std::optional<std::string> state;
  bool reached = false;
  auditor.run([&](std::uint32_t at) {
    if (at != hand) return at > hand;
    reached = true;
    state = auditor.carriedState();
    return true;
  });
  return reached ? state : std::nullopt;
}

}  // namespace

std::size_t RangedAudit::plan(unsigned most) {
  State& s = *state_;
  s.starts.clear();
  if (!s.loaded) return 1;
  const std::uint32_t hands = s.log.handCount();
  most = std::min<unsigned>(most, hands);
  for (unsigned r = 1; r < most; ++r) {
    const auto cut = static_cast<std::uint32_t>(std::uint64_t{hands} * r / most);
    std::uint32_t hand = std::max(cut, s.starts.empty() ? 1u : s.starts.back().hand + 1);
    for (const std::uint32_t last = std::min(hands, hand + kCutSearch); hand < last; ++hand) {
      if (std::optional<std::string> carried = startState(s.log, hand)) {
        s.starts.push_back({hand, std::move(*carried)});
        break;
      }
    }
  }
  return ranges();
}

std::size_t RangedAudit::replay(std::size_t range, const Sink& sink, bool& changed) {
  State& s = *state_;
  s.heard = false;
  // Quiet until the range's first hand (the range from the log's start is never quiet).
  bool quiet = range > 0;
  const std::uint32_t first = firstHand(range);
  Auditor auditor(
      s.log,
      [&, found = Finding{}](std::uint64_t line, std::uint32_t hand, bool rules, std::string&& message) mutable {
        if (quiet) return;
        // One finding whose room is used again: the message is copied, not taken.
        found.line = line;
        found.hand = hand;
        found.rules = rules;
        found.message.assign(message);
        sink(found);
      },
      nullptr, range > 0 ? first - 1 : 0);
  // The starts after this range's own, in order; the next one that can be met.
  std::size_t next = range;
  std::size_t tookOver = kLogEnd;
  bool lost = false;
  auditor.run([&](std::uint32_t hand) {
    if (quiet) {
      if (hand < first) return false;
      // The range's own start, reached as the plan found it.
      if (hand != first || auditor.carriedState() != std::optional<std::string>(s.starts[range - 1].carried)) {
        lost = true;
        return true;
      }
      quiet = false;
      return false;
    }
    while (next < s.starts.size() && s.starts[next].hand < hand) ++next;
    if (next == s.starts.size() || s.starts[next].hand != hand) return false;
    if (auditor.carriedState() != std::optional<std::string>(s.starts[next].carried)) return false;
    tookOver = next + 1;
    return true;
  });
  changed = lost || s.heard || s.log.changedOnDisk();
  return tookOver;
}

void RangedAudit::shareCache(std::size_t processes) {
  state_->log.setCacheBudget(GameLog::kCachedBytes / std::max<std::size_t>(processes, 1));
}

Report RangedAudit::auditAlone() { return auditLoaded(state_->log, state_->result, state_->collected); }

void RangedAudit::beginReport() { checkTurnOrder(state_->log, state_->collected); }

void RangedAudit::add(const Finding& finding) {
  // Copied into a string whose room is used again: the report takes it only when it
  // keeps the finding.
  std::string& message = state_->message;
  message.assign(finding.message);
  state_->collected.add(finding.line, finding.hand, finding.rules, std::move(message));
}

Report RangedAudit::takeReport() { return state_->collected.take(); }

}  // namespace audit
