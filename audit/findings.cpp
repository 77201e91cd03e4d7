#include "audit/findings.h"

#include <algorithm>
#include <utility>

namespace audit {

void Collected::add(std::uint64_t line, std::uint32_t hand, bool rules, std::string&& message) {
  if (full_ && line > highestKept_) {
    // Past the lines of as many findings as are kept: it can only be left out (once,
    // when a line read twice repeats it). A log of millions of faults then costs no
    // sorting for those beyond the bound.
    if (line != skippedLine_) {
      skippedLine_ = line;
      skippedCount_ = 0;
    }
    const auto said = skipped_.begin() + static_cast<std::ptrdiff_t>(skippedCount_);
    if (std::find(skipped_.begin(), said, message) != said) return;
    if (skippedCount_ < skipped_.size()) {
      skipped_[skippedCount_].assign(message);
    } else {
      skipped_.push_back(message);
    }
    ++skippedCount_;
    ++leftOut_;
    return;
  }
  list_.push_back({{line, hand, std::move(message), rules}, rules, serial_++});
  if (list_.size() >= 2 * limit_ + 16) settle();
}

void Collected::settle() {
  std::stable_sort(list_.begin(), list_.end(), [](const Entry& a, const Entry& b) {
    if (a.finding.line != b.finding.line) return a.finding.line < b.finding.line;
    if (a.rules != b.rules) return !a.rules;
    return a.serial < b.serial;
  });
  // A line read twice repeats what it breaks: said once.
  std::vector<Entry> unique;
  std::size_t lineStart = 0;
  for (Entry& e : list_) {
    if (unique.empty() || unique.back().finding.line != e.finding.line) lineStart = unique.size();
    const bool repeated =
        std::any_of(unique.begin() + static_cast<std::ptrdiff_t>(lineStart), unique.end(),
                    [&](const Entry& u) { return u.finding.message == e.finding.message; });
    if (repeated) continue;
    if (unique.size() < limit_) {
      unique.push_back(std::move(e));
    } else {
      ++leftOut_;
    }
  }
  list_ = std::move(unique);
  full_ = pastRepeatsOnce_ && list_.size() >= limit_ && !list_.empty();
  if (full_) highestKept_ = list_.back().finding.line;
}

Report Collected::take() {
  settle();
  Report report;
  report.leftOut = leftOut_;
  report.findings.reserve(list_.size());
  for (Entry& e : list_) report.findings.push_back(std::move(e.finding));
  return report;
}

}  // namespace audit
