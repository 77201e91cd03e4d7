/*
 * Finds the decision pending at the replay's position by placing the last line read within its
 * hand and looking for a decision whose span covers that place. currentDecision reviews the hand
 * at each call, while PositionReview keeps the decisions and reviews again only when the hand or
 * its lines differ. efficiencyLines prints the ranked options of what currentDecision finds.
 */
#include "review/at_position.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "replay/game_log.h"
#include "replay/subject.h"
#include "tiles/tiles.h"

using review::Decision;
using review::Option;

namespace review {

namespace {
std::string_view code(int kind) { return tiles::kCodes[static_cast<std::size_t>(kind)]; }
}  // namespace

std::string kindList(review::KindSet set, bool json, std::string_view separator) {
  std::string out;
  // Clears the lowest set bit each round, so kinds come out in rising order: bits 1 and 3 give
  // kind 1, then kind 3.
  for (review::KindSet rest = set; rest != 0; rest &= rest - 1) {
    if (!out.empty()) out += separator;
    const int kind = std::countr_zero(rest);
    if (json) {
      out += '"';
      out += code(kind);
      out += '"';
    } else {
      out += code(kind);
    }
  }
  return out;
}

}  // namespace review

using review::kindList;
using review::code;

bool currentDecision(const Subject& subject, int seat, bool throughDiscard, review::Reviewer& reviewer, Decision& out) {
  const std::uint32_t hand = subject.currRound;
  const std::uint64_t lineNumber = subject.lastLineNumber();
  if (lineNumber == 0 || hand >= subject.logs.handCount()) return false;
  const std::vector<review::HandLine> lines = review::handLines(subject.logs, hand);
  std::optional<std::uint64_t> at;
  for (const review::HandLine& l : lines) {
    // Turn in the high half and index in the low half make one number that compares in replay
    // order: turn 2, index 0 comes after turn 1, index 9.
    if (l.line == lineNumber) at = std::uint64_t{l.turn} << 32 | l.index;
  }
  if (!at) return false;
  bool found = false;
  reviewer.reviewHand(hand + 1, lines, [&](const Decision& d) {
    // The callback cannot stop the review, so found makes it ignore everything after the first
    // match.
    if (found || (seat >= 0 && d.seat != seat) || d.before == ~std::uint64_t{0}) return;
    // A decision is pending from before up to, but not including, place; throughDiscard adds place
    // itself.
    if (d.before <= *at && (*at < d.place || (throughDiscard && *at == d.place))) {
      out = d;
      found = true;
    }
  });
  return found;
}

bool PositionReview::decisionAt(const Subject& subject, int seat, bool throughDiscard, Decision& out) {
  const std::uint32_t hand = subject.currRound;
  const std::uint64_t lineNumber = subject.lastLineNumber();
  if (lineNumber == 0 || hand >= subject.logs.handCount()) return false;
  const std::vector<review::HandLine> lines = review::handLines(subject.logs, hand);
  // The review is a function of the hand's number and its lines alone.
  bool same = held_ && hand == hand_ && lines.size() == lines_.size();
  for (std::size_t i = 0; same && i < lines.size(); ++i) {
    // Compared with the kept copies in texts_, so a line whose text changed in place is noticed.
    same = lines[i].line == lines_[i].line && lines[i].turn == lines_[i].turn && lines[i].index == lines_[i].index &&
           lines[i].text == texts_[i];
  }
  if (!same) {
    held_ = true;
    hand_ = hand;
    lines_ = lines;
    // Sized in full before the loop, because lines_ refers to these strings and a growing vector
    // would move them.
    texts_.assign(lines.size(), {});
    for (std::size_t i = 0; i < lines.size(); ++i) {
      texts_[i] = std::string(lines[i].text);
      lines_[i].text = texts_[i];
    }
    decisions_.clear();
    reviewer_.reviewHand(hand + 1, lines_, [&](const Decision& d) { decisions_.push_back(d); });
  }
  std::optional<std::uint64_t> at;
  for (const review::HandLine& l : lines_) {
    if (l.line == lineNumber) at = std::uint64_t{l.turn} << 32 | l.index;
  }
  if (!at) return false;
  for (const Decision& d : decisions_) {
    if ((seat >= 0 && d.seat != seat) || d.before == ~std::uint64_t{0}) continue;
    if (d.before <= *at && (*at < d.place || (throughDiscard && *at == d.place))) {
      out = d;
      return true;
    }
  }
  return false;
}

std::string efficiencyLines(const Subject& subject) {
  review::Reviewer reviewer;
  Decision d;
  // Any seat will do, and the discard must not be read yet. d is filled only on success, so the
  // order of the two tests matters.
  if (!currentDecision(subject, -1, false, reviewer, d) || !d.scored()) return "efficiency -\n";
  std::string out;
  for (const Option& o : d.ranked()) {
    out += "option " + std::string(code(o.kind)) + " shanten=" + std::to_string(o.shanten) +
           " accepted=" + std::to_string(o.accepted) + " accepts=" + (o.accepts ? kindList(o.accepts, false, ",") : "-") +
           '\n';
  }
  return out;
}
