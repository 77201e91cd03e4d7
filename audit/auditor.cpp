/*
 * Replays a log record by record through current_, which the methods share and the next read
 * overwrites. run() reads a record, sets up the hand if the record opens one, and leaves the
 * record after that to action(), which sorts it by kind. An action record is read into its seat
 * first, for the syntax findings, and then given to the table, which checks it against the rules.
 * The seats are cleared at a hand's header, while the scores run on from hand to hand.
 */
#include "audit/auditor.h"

#include <algorithm>
#include <utility>

#include "replay/line_kind.h"
#include "tiles/text.h"
#include "tiles/tile.h"
#include "tiles/words.h"

namespace audit {

// The table's findings reach sink_ through `this`, marked as rules findings, so the auditor has to
// stay where it was built for as long as it is used.
Auditor::Auditor(const GameLog& log, Sink sink, const std::atomic<bool>* stop, std::uint32_t firstHand,
                 std::uint32_t endHand)
    : log_(log),
      sink_(std::move(sink)),
      stop_(stop),
      cursor_(log, firstHand, endHand),
      table_([this](std::uint64_t line, std::uint32_t hand, std::string&& m) { sink_(line, hand, true, std::move(m)); }) {}

bool Auditor::run(const AtHand& atHand) {
  // Where a range may start: asked before the hand is entered.
  const auto stopsAt = [&] {
    // When the replay stops here, entered() is not called, so onEnterHand's hook hears nothing of
    // a hand that this replay does not go on to read.
    const bool stops = atHand && current_.firstOfHand && line_kind::opensHand(current_.fields) && atHand(current_.hand);
    if (!stops) entered();
    return stops;
  };
  while (true) {
    // Relaxed order is enough, since no other data is handed over through the flag. An early end
    // also skips finishHand below.
    if (stop_ && stop_->load(std::memory_order_relaxed)) return false;
    if (!cursor_.next(current_)) break;
    if (stopsAt()) return true;
    // The record after a hand's end is read in the same pass, so it needs its own stopsAt() before
    // it may set up a hand. If the log ends there instead, the break still leads to finishHand.
    if (line_kind::endsHand(current_.fields)) {
      table_.enter(current_.hand);
      table_.drawnHand(current_);
      if (!cursor_.next(current_)) break;
      if (stopsAt()) return true;
    }
    // setUpHand leaves current_ on the record after the seat lines, and action() takes that one in
    // the same pass.
    if (line_kind::opensHand(current_.fields)) setUpHand();
    action();
  }
  table_.finishHand(current_.number);
  return false;
}

void Auditor::entered() {
  if (current_.firstOfHand && enterHand_) enterHand_(current_.hand);
}

bool Auditor::next() {
  const bool more = cursor_.next(current_);
  if (more) entered();
  return more;
}

std::optional<std::string> Auditor::carriedState() const {
  std::optional<std::string> state = table_.carriedState();
  if (!state) return std::nullopt;
  // The scores belong to the state because score() measures a record's changes against scores_: a
  // replay coming in with other scores could report another sum.
  for (const std::int64_t score : scores_) text::appendBytes(*state, score);
  return state;
}

// Files the finding under the line and hand of current_, so it must be called before next() moves
// on.
void Auditor::syntax(std::string message) {
  sink_(current_.number, current_.hand, false, text::printable(message, text::kMaxMessageBytes));
}

void Auditor::checkCodes(const Player& seat, bool seatLine) {
  const auto unknown = [](tiles::Tile t) { return t.isUnknown(); };
  const std::string_view word = current_.field(2);
  // A seat line has no action word, so its field 2 is not taken for one, whatever it reads.
  const bool namesTile = !seatLine && (word == words::kDraw || word == words::kDiscard);
  if (std::none_of(seat.hand.begin(), seat.hand.end(), unknown) &&
      std::none_of(seat.bonus.begin(), seat.bonus.end(), unknown) &&
      !(namesTile && tiles::codeIndex(current_.field(3)) < 0)) {
    return;
  }
  for (std::string& problem : Player::codeProblems(current_.fields, seatLine)) syntax(std::move(problem));
}

void Auditor::syntax(Player::Problems problems) {
  for (std::string& problem : problems) syntax(std::move(problem));
}

void Auditor::setUpHand() {
  const std::uint32_t headerGroup = current_.group;
  // Copied, because next() reads the seat lines into current_ while the header is still needed.
  const Record header = current_;
  for (std::string& problem : line_kind::headerProblems(header.fields)) syntax(std::move(problem));
  table_.enter(header.hand);
  table_.header(header);
  for (Player& seat : seats_) seat.clear();
  latestDiscard_ = {};

  bool more = next();
  // Runs four times even when lines are missing: a log that ends after two seat lines gives the
  // message for positions 2 and 3. A line with a bad seat is reported and still uses up its
  // position.
  for (int position = 0; position < 4; ++position) {
    auto seat = current_.size() >= 2 ? text::parseDecimal(current_[1]) : std::nullopt;
    if (!more) {
      syntax("log ends before the hand's four seat lines");
    } else if (!seat || *seat < 0 || *seat > 3) {
      syntax("seat line's seat \"" + std::string(current_.field(1)) + "\" is not 0 to 3; position " +
             std::to_string(position) + " keeps its seat");
    } else {
      if (std::string problem = line_kind::seatSizeProblem(current_.fields); !problem.empty()) syntax(std::move(problem));
      // The seat reads its lists as the replay's does, and says the same about them,
      // after what --check says about the line's codes.
      latestDiscard_ = {};
      // The seat number in the line picks the seat to fill; the position only says which of the
      // four lines this is, and the table is given both.
      Player& reading = seats_[static_cast<std::size_t>(*seat)];
      Player::Problems cut = reading.init(current_.field(4), current_.field(9));
      checkCodes(reading, true);
      syntax(std::move(cut));
      table_.seatLine(current_, position, *seat, reading);
    }
    more = next();
  }
  table_.setUpDone();
  // As the replay does: the cursor goes on in turn 1 (at the same place in its group).
  if (cursor_.hand() < log_.handCount() && headerGroup == 0) cursor_.toTurnOne();
  // Without this, the action() that follows in run() could take the last seat line for an action
  // record.
  if (!more) current_.fields = text::Fields{};
}

void Auditor::action() {
  const Record& r = current_;
  if (!r.empty()) table_.enter(r.hand);
  switch (line_kind::recordKind(r.fields)) {
    case line_kind::Record::kShort:
      if (line_kind::endsHand(r.fields)) table_.drawnHand(r);
      return;
    case line_kind::Record::kReady:
      // The replay skips a ready record; the rules model still sees a full one.
      if (r[0] != words::kTai && r[0] != words::kScore && line_kind::actionSizeProblem(r.fields).empty()) {
        auto seat = text::parseDecimal(r[1]);
        if (seat && *seat >= 0 && *seat <= 3) {
          // Its tiles read as the replay would read them, into a seat of its own.
          readyReading_.setHand(r[4]);
          readyReading_.setBonus(r[9]);
          table_.action(r, *seat, readyReading_);
        }
      }
      return;
    case line_kind::Record::kTai:
      taiChain();
      return;
    case line_kind::Record::kScore:
      score();
      return;
    case line_kind::Record::kAction:
      break;
  }
  // A record with a wrong size or seat returns before it changes a seat or reaches the table.
  if (std::string problem = line_kind::actionSizeProblem(r.fields); !problem.empty()) {
    syntax(std::move(problem));
    return;
  }
  auto seat = text::parseDecimal(r[1]);
  if (!seat || *seat < 0 || *seat > 3) {
    syntax("action record's seat \"" + std::string(r[1]) + "\" is not 0 to 3; skipped");
    return;
  }
  // The seat reads the record as the replay's does; what --check says about its codes
  // comes first.
  Player& s = seats_[static_cast<std::size_t>(*seat)];
  // All three lists are set before anything is told, because checkCodes looks at the seat's hand
  // and bonus tiles as this record gives them. Their own problems wait in the locals until then.
  Player::Problems handCut = s.setHand(r[4]);
  Player::Problems door = s.setDoor(r[5], r[6], r[7], r[8]);
  Player::Problems bonusCut = s.setBonus(r[9]);
  checkCodes(s, false);
  syntax(std::move(handCut));
  syntax(std::move(door));
  syntax(std::move(bonusCut));
  syntax(s.setState(r[2], r[3], latestDiscard_));
  table_.action(r, *seat, s);
}

// Takes a run of tai records in a loop, so a long chain does not deepen the calls. action() is
// called again only for a record of another kind, and a malformed tai record ends the chain,
// leaving the next record to run().
void Auditor::taiChain() {
  while (true) {
    const Record& r = current_;
    auto base = text::parseDecimal(r.field(1));
    auto total = text::parseDecimal(r.field(3));
    if (r.size() < 6 || !base || !total) {
      syntax(r.size() < 6 ? "tai record has " + std::to_string(r.size()) + " fields, 6 needed; skipped"
                          : "tai record's base or total tai is not a number; skipped");
      return;
    }
    table_.tai(r);
    if (!next()) return;
    if (line_kind::recordKind(current_.fields) == line_kind::Record::kTai) continue;
    action();
    return;
  }
}

void Auditor::score() {
  const Record& r = current_;
  // Parsed into a local first, so a record with a bad score leaves scores_ as it was.
  std::array<std::int64_t, 4> scores{};
  for (std::size_t s = 0; s < 4; ++s) {
    auto value = text::parseDecimal(r.field(1 + s));
    if (!value) {
      syntax(r.size() < 5 ? "score record has " + std::to_string(r.size()) + " fields, 5 needed; skipped"
                          : "score record's score \"" + std::string(r[1 + s]) + "\" is not a number; skipped");
      table_.score(r, false);
      return;
    }
    scores[s] = *value;
  }
  std::int64_t sum = 0;
  // Sums the changes, not the totals: from 0, 0, 0, 0 to 30, -10, -10, -10 gives 0, and a next
  // record of 30, -10, -10, 0 gives 10. The new scores are kept even then, so the same imbalance
  // is not told again at the next record.
  for (std::size_t s = 0; s < 4; ++s) sum += scores[s] - scores_[s];
  if (sum != 0) {
    sink_(r.number, r.hand, true, "score changes sum to " + std::to_string(sum) + ", not 0");
  }
  // Compared before scores_ is overwritten on the next line, after which the two would be equal.
  const bool changes = scores != scores_;
  scores_ = scores;
  table_.score(r, changes);
}

}  // namespace audit
