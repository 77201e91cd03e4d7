#pragma once
// The review at the replay's position: the decision the seat to act faces there, and the
// `efficiency` command's lines. Shared by the headless commands, the window's dock and the
// Python module.

#include <string>
#include <string_view>
#include <vector>

#include "review/decisions.h"

class Subject;

namespace review {

// The codes of the kinds in `set`, in catalogue order, joined by `separator` (each in
// double quotes when `json`).
std::string kindList(KindSet set, bool json, std::string_view separator);

}  // namespace review

// The decision pending at the replay's position (the seat's draw or claim read, its
// discard not yet; with `throughDiscard` also once the discard is read) in the hand on
// the table, for seat `seat` (or any seat when -1). False when there is none.
bool currentDecision(const Subject& subject, int seat, bool throughDiscard, review::Reviewer& reviewer,
                     review::Decision& out);
// The same, for a viewer that asks at every step: the hand on the table is reviewed once
// (again only when its lines change, as when a followed log grows), and each step looks
// its decision up among that hand's.
class PositionReview {
 public:
  bool decisionAt(const Subject& subject, int seat, bool throughDiscard, review::Decision& out);

 private:
  review::Reviewer reviewer_;
  bool held_ = false;
  std::uint32_t hand_ = 0;
  // The hand's lines as reviewed (their text kept), and its decisions in replay order.
  std::vector<review::HandLine> lines_;
  std::vector<std::string> texts_;
  std::vector<review::Decision> decisions_;
};
// The `efficiency` command's lines: "option X shanten=S accepted=N accepts=A,B", best
// first, or "efficiency -".
std::string efficiencyLines(const Subject& subject);
