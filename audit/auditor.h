#pragma once
// The audit's replay: walks a loaded log's records as the viewer replays them, with the
// seats reading each record as the replay's do (what --check says about it) and the
// table (table.h) checking it against the rules. It may start at any hand, and stops
// where a hook says at the hands a range of the log may start at (ranges.h).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "audit/record_cursor.h"
#include "audit/table.h"
#include "player/player.h"
#include "replay/game_log.h"

namespace audit {

class Auditor {
 public:
  // Hears each finding, in the order the replay makes them. The message may be taken
  // (moved from), or only looked at.
  using Sink = std::function<void(std::uint64_t line, std::uint32_t hand, bool rules, std::string&& message)>;
  // Called where a range may start: at the first record of hand `hand`, which sets the
  // hand up, before anything is read of it. True stops the replay there.
  using AtHand = std::function<bool(std::uint32_t hand)>;

  // Replays from hand `firstHand` (a fresh table, scores of zero) to the end of the log,
  // or of the hand before `endHand`. `stop`, when given, ends the replay early once it is
  // set.
  Auditor(const GameLog& log, Sink sink, const std::atomic<bool>* stop = nullptr, std::uint32_t firstHand = 0,
          std::uint32_t endHand = UINT32_MAX);

  // Called as the replay reads the first record of each hand, before anything is said
  // about the hand (and after AtHand, which may stop the replay there): where a caller
  // checks the hand as a whole (its turn order) while the hand is fresh in the log's
  // memory, rather than in a reading of the log of its own.
  using EnterHand = std::function<void(std::uint32_t hand)>;
  void onEnterHand(EnterHand enterHand) { enterHand_ = std::move(enterHand); }

  // Replays to the log's end, or until `atHand` stops it (then true).
  bool run(const AtHand& atHand = {});

  // What the replay carries into the hand it is about to set up, at an AtHand call: the
  // scores and what the table still has to say about the hand before (its wins without
  // a tai record). Two replays that agree on it go on alike from there. Nothing when it
  // is too long to compare (a hostile hand of many wins).
  std::optional<std::string> carriedState() const;

 private:
  // The cursor's next record into current_ (entered() for it); false at the end.
  bool next();
  // At a record just read: the first of its hand tells onEnterHand's hook.
  void entered();
  void syntax(std::string message);
  void syntax(Player::Problems problems);

  // What --check says about the record's tile codes. `seat` has read the record's hand
  // and bonus list as the replay does: when it read every entry as a tile, and the tile
  // field of a draw or discard names one, there is nothing to say and the record is not
  // read again.
  void checkCodes(const Player& seat, bool seatLine);

  void setUpHand();
  void action();
  void taiChain();
  void score();

  const GameLog& log_;
  Sink sink_;
  const std::atomic<bool>* stop_;
  Cursor cursor_;
  EnterHand enterHand_;
  Record current_;
  Table table_;
  // The seats as the replay reads them, for what it says about a record's lists.
  std::array<Player, 4> seats_;
  Player::DiscardRef latestDiscard_;
  // A ready record's tiles, which the replay skips and the rules still read.
  Player readyReading_;
  std::array<std::int64_t, 4> scores_{};
};

}  // namespace audit
