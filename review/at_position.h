#pragma once
// The review at the replay's position: the decision the seat to act faces there, and the
// `efficiency` command's lines. Shared by the headless commands, the window's dock and the
// Python module.

#include <string>
#include <string_view>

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
// The `efficiency` command's lines: "option X shanten=S accepted=N accepts=A,B", best
// first, or "efficiency -".
std::string efficiencyLines(const Subject& subject);
