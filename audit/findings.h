#pragma once
// The findings an audit keeps: in the --audit order (by line, on one line the syntax
// findings before the rules findings, each in the order told), a line's repeats said
// once, at most a limit of them; those beyond are only counted. --check keeps its
// findings here too, none of them a rules finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audit/audit.h"

namespace audit {

// The findings kept, in the --audit order, at most kMaxFindings; the rest only counted.
class Collected {
 public:
  // `pastRepeatsOnce`: a line's repeats beyond the kept findings are counted once, as
  // --audit counts them; else each copy is, as --check always has.
  explicit Collected(std::size_t limit, bool pastRepeatsOnce = true)
      : limit_(limit), pastRepeatsOnce_(pastRepeatsOnce) {}
  // `message` is taken when the finding is kept; one only counted is copied, if at all.
  void add(std::uint64_t line, std::uint32_t hand, bool rules, std::string&& message);
  void settle();
  std::size_t limit() const { return limit_; }
  // Findings known to lie past the kept ones: counted, never looked at.
  void leaveOut(std::uint64_t count) { leftOut_ += count; }
  Report take();

 private:
  struct Entry {
    Finding finding;
    bool rules;
    std::uint64_t serial;
  };
  std::vector<Entry> list_;
  std::size_t limit_;
  bool pastRepeatsOnce_;
  std::uint64_t serial_ = 0;
  std::uint64_t leftOut_ = 0;
  // Settled with `limit_` findings, the highest on line highestKept_; the findings left
  // out since on skippedLine_.
  bool full_ = false;
  std::uint64_t highestKept_ = 0;
  std::uint64_t skippedLine_ = 0;
  // The messages of skippedLine_ in the first skippedCount_ of skipped_, whose strings'
  // room is used again from line to line.
  std::vector<std::string> skipped_;
  std::size_t skippedCount_ = 0;
};

}  // namespace audit
