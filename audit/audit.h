#pragma once
// The rules audit: every record of a log that breaks the game's rules as the log itself
// shows them (hands that do not follow from the tiles drawn, discarded and claimed, claims
// the rules forbid, seats acting out of turn, scores that do not sum to zero, ...), on a
// model of the table of its own. No global state: audits may run in several threads at
// once, beside a replay.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace audit {

struct Finding {
  std::uint64_t line;    // 1-based log line, as --check numbers lines
  std::uint32_t hand;    // 0-based hand index (engine hand), UINT32_MAX outside any hand
  std::string message;   // without the "FILE:LINE: " prefix
  bool rules = false;    // a rules finding; else one that --check lists too, worded as it words it
};

// At most this many findings are kept, those of the lowest lines.
inline constexpr std::size_t kMaxFindings = 100000;

// The findings kept and how many more there were; `status` says whether the log could be
// used (when not, the one finding at line 0 says why).
struct Report {
  enum class Status { kLoaded, kUnreadable, kWrongEncoding };
  std::vector<Finding> findings;
  std::uint64_t leftOut = 0;
  Status status = Status::kLoaded;
};
// `stop`, when given, ends the audit early once it is set (from another thread): the
// findings up to there come back.
Report auditFileReport(const std::string& path, std::size_t limit = kMaxFindings,
                       const std::atomic<bool>* stop = nullptr);
Report auditBytesReport(std::string_view bytes, const std::string& name = "log", std::size_t limit = kMaxFindings);

// Syntax findings and rules findings of the log at `path`, in the --audit order: by line,
// on one line the syntax findings first, then the rules findings in replay order. A log
// that cannot be used gives one finding at line 0 saying why.
std::vector<Finding> auditFile(const std::string& path);

// The same for a log held in memory; `name` is what messages call it.
std::vector<Finding> auditBytes(std::string_view bytes, const std::string& name = "log");

}  // namespace audit
