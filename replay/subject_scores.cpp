#include "replay/subject.h"

#include <deque>
#include <ostream>
#include <string>

#include "replay/line_kind.h"
#include "replay/scoring.h"
#include "tiles/words.h"

// The replay's scores: a score record read and applied to the seats' credits, a hand's
// summary line from its tai records, and the credits a hand starts with (those of the
// nearest scoring hand before it).

namespace {

// A number right-aligned in a field of `width` characters; a longer number is whole.
std::string padded(std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace
std::optional<Subject::Scores> Subject::readScores(const Record& record, bool tell) {
  // What action() hands to applyScore, and nothing else.
  if (line_kind::recordKind(record) != line_kind::Record::kScore) return std::nullopt;
  Scores scores{};
  for (std::size_t s = 0; s < 4; ++s) {
    auto value = text::parseDecimal(record.field(1 + s));
    if (!value) {
      if (tell) {
        report(record.size() < 5 ? "score record has " + std::to_string(record.size()) + " fields, 5 needed; skipped"
                                 : "score record's score \"" + std::string(record[1 + s]) + "\" is not a number; skipped");
      }
      return std::nullopt;
    }
    scores[s] = *value;
  }
  return scores;
}

void Subject::applyScore(const Record& record) {
  const std::optional<Scores> scores = readScores(record, true);
  if (!scores) return;
  for (std::size_t s = 0; s < 4; ++s) {
    players[s]->creditDelta = std::int64_t{(*scores)[s]} - players[s]->credit;
    players[s]->credit = (*scores)[s];
  }
}

void Subject::countResult(const Record& record) {
  // A tai record followed by further tai records (several winners) is read as a chain:
  // the record after each one is interpreted before its summary line, so the innermost
  // line comes out first. Done with a list rather than recursion, so that a log of many
  // tai lines in a row cannot exhaust the stack.
  // Each tai record waiting for its line costs 12 bytes and its scoring text's: a chain
  // of millions of them stays within the size of its lines.
  struct Pending {
    std::int32_t base;
    std::int32_t total;
    std::uint32_t textEnd;  // in `texts`, where the one before it ends its own
  };
  std::deque<Pending> pending;
  std::string texts;
  Record current = record;
  while (true) {
    auto base = text::parseDecimal(current.field(1));
    auto total = text::parseDecimal(current.field(3));
    if (current.size() < 6 || !base || !total) {
      report(current.size() < 6 ? "tai record has " + std::to_string(current.size()) + " fields, 6 needed; skipped"
                                : "tai record's base or total tai is not a number; skipped");
      break;
    }
    // (A hand holds at most 3 GiB of lines: the texts' ends fit 32 bits.)
    texts.append(current[5]);
    pending.push_back({*base, *total, static_cast<std::uint32_t>(texts.size())});

    Record next = parseNextLog();
    if (line_kind::recordKind(next) == line_kind::Record::kTai) {
      current = std::move(next);
      continue;
    }
    action(next);
    break;
  }

  for (std::size_t i = pending.size(); i-- > 0;) {
    const std::uint32_t textBegin = i == 0 ? 0 : pending[i - 1].textEnd;
    const scoring::SummaryTai shown = scoring::summaryTai(
        pending[i].base, pending[i].total, std::string_view(texts).substr(textBegin, pending[i].textEnd - textBegin),
        dealer.second);
    std::string line(words::kHandPrefix);
    line += std::to_string(std::uint64_t{currRound} + 1);
    line += words::kHandSuffix;
    for (const auto& player : players) line += padded(player->creditDelta, 4);
    line += words::kSeatPrefix;
    line += std::to_string(currSeat);
    line += words::kTaiPrefix;
    line += padded(shown.tai, 3);
    line += "  ";
    line += shown.text;
    *summaryOut_ << line << '\n' << std::flush;
  }
}

std::optional<Subject::Scores> Subject::handScores(std::uint32_t g) {
  // A hand's score record closes it: its last line.
  const std::uint32_t groups = logs.turnGroupCount(g);
  if (groups == 0) return std::nullopt;
  const std::uint32_t lineCount = logs.lineCount(g, groups - 1);
  if (lineCount == 0) return std::nullopt;
  return readScores(split(logs.line(g, groups - 1, lineCount - 1), ','), false);
}

std::uint32_t Subject::scoringHandBefore(std::uint32_t n) {
  if (n == 0 || n > roundCount) return kNoHand;
  // Hands are only ever added: what is known of the earlier ones stays true.
  if (scoringHands_.size() != roundCount) scoringHands_.resize(roundCount, kUnknown);
  // Walk back over the hands that end without a score (drawn hands) to the nearest one
  // known or scoring, then note the answer for every hand passed.
  std::uint32_t g = n;
  std::uint32_t found = kNoHand;
  while (g > 0) {
    if (g < roundCount && scoringHands_[g] != kUnknown) {
      found = scoringHands_[g];
      break;
    }
    if (handScores(g - 1)) {
      found = g - 1;
      break;
    }
    --g;
  }
  for (std::uint32_t k = n; k >= g && k > 0; --k) {
    if (k < roundCount) scoringHands_[k] = found;
  }
  return found;
}
