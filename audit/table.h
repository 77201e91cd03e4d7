#pragma once
// The rules side of the audit: one hand's table as the log shows it. The set-up, the
// hand's end (tai, score and drawn-hand records) and the checks every record goes
// through are in table.cpp; each action word's handler in table_moves.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/holdings.h"
#include "audit/record_cursor.h"
#include "tiles/tiles.h"

namespace audit {

class Table {
 public:
  // Hears each finding: its line, hand and message, which it may take or only look at.
  using Say = std::function<void(std::uint64_t, std::uint32_t, std::string&&)>;
  explicit Table(Say say) : say_(std::move(say)) {}

  // Every record read: a record of a hand whose header was not read is not checked.
  void enter(std::uint32_t hand);
  // A header: a new hand starts.
  void header(const Record& r);
  // The seat line read at table position `position`; `reading` is the seat as the
  // replay reads the line.
  void seatLine(const Record& r, int position, int seat, const Player& reading);
  void setUpDone();

  // An action record (or a ready record) of `seat`; `reading` holds its hand and bonus
  // tiles as the replay reads them.
  void action(const Record& r, int seat, const Player& reading);

  void tai(const Record& r);
  // A score record; `changes` when it changes a seat's score (scores only change by a win).
  void score(const Record& r, bool changes);
  void drawnHand(const Record& r);
  void finishHand(std::uint64_t);
  // A record after the hand's set-up that no rule here reads (a tai or score record).
  bool active() const { return inHand_ && !broken_; }
  // What finishHand would still say (the wins without a tai record, and the hand they
  // are told in) as bytes, empty for nothing; nothing when that is more than
  // kMaxCarriedWins wins. Everything else of the table is made afresh for the next hand.
  static constexpr std::size_t kMaxCarriedWins = 1024;
  std::optional<std::string> carriedState() const;

 private:
  // Makes this a fresh table for the next hand.
  void startAfresh();

  enum State { kSetUp, kOpen, kDrawn, kDiscarded, kClaimed, kMustDraw, kWon, kWonSelf };
  struct Pending {
    int tile;
    std::uint64_t line;
    bool fresh;  // drawn by the record being read: its own bonus list may leave it out
  };
  struct Seat {
    bool present = false;
    // Held by pointer: a record's holdings become the seat's by a swap of pointers
    // (adopt), not of the whole.
    std::unique_ptr<Holdings> held = std::make_unique<Holdings>();
    std::vector<Pending> pending;
    bool sizeOff = false;
    std::array<bool, 8> bonusHeld{};
  };
  struct Discard {
    int seat;
    int tile;
    bool claimed;
  };

  // One action record as its handler reads it: the record, its seat and word, the
  // holdings it gives, and what the handler makes of them for finish().
  struct Move {
    const Record& r;
    int seat;
    std::string_view word;
    const char* name;
    Seat& s;
    const std::string& who;  // "seat N"
    Holdings& now;  // the table's scratch_
    int fieldTile;
    Counts expected;
    int sizeAdjust = 0;  // 1 for a record whose hand holds the tile about to be discarded
    bool meldsFollow = true;

    // Meld list `list` gained exactly one entry, `tile`.
    bool gainOne(std::size_t list, int& tile) const {
      auto added = gained(s.held->melds[list], now.melds[list]);
      if (!added || added->size() != 1) return false;
      tile = added->front();
      return true;
    }
    // Every meld list but `except` (and `also`) is as it was. `now` was read from the
    // seat's holdings: a list whose text was theirs needs no comparing.
    bool sameOtherLists(std::size_t except, std::size_t also = 9) const {
      for (std::size_t i = 0; i < 4; ++i)
        if (i != except && i != also && !now.listAsBefore[i] && now.melds[i] != s.held->melds[i]) return false;
      return true;
    }
  };

  // The seat made its move: it acts last, and its record is checked against the move.
  void endMove(Move& m);

  // One handler for each action word (table_moves.cpp).
  void ready(Move& m);
  void draw(Move& m);
  void discard(Move& m);

  // A claim of the latest discard (or, for a win, of a kong's tile or a win's tile shared).
  struct Claim {
    int tile = kNoTile;
    int from = -1;
    bool onDiscard = false;
    bool robbing = false;
    bool moreWins = false;
  };
  Claim claimOf(Move& m);

  void chow(Move& m);
  void pong(Move& m) { pongOrKong(m, true); }
  void kong(Move& m) { pongOrKong(m, false); }
  void pongOrKong(Move& m, bool pong);
  void win(Move& m);

  // The seat's own go after its draw: a concealed or added kong, or a self-drawn win.
  void ownGo(Move& m);

  void concealedKong(Move& m);
  void addedKong(Move& m);
  void selfDrawnWin(Move& m);

  void say(std::uint64_t line, std::string message) { say_(line, hand_, std::move(message)); }

  // The record's holdings (scratch_) become the seat's; its old ones are scratch_.
  void adopt(Seat& s) { s.held.swap(scratch_); }

  // The latest discard leaves the pile for a claim.
  void claimLatestDiscard();

  int positionOf(int seat) const;
  int nextOf(int seat) const { return positions_[static_cast<std::size_t>((positionOf(seat) + 1) % 4)]; }

  void outOfTurn(std::uint64_t line, const std::string& who, const std::string& what);

  // The tile field of a claim, a kong or a win, when the record gives one, is its tile.
  void namesTile(const Record& r, const std::string& who, const char* name, int tile, const char* what);

  void expectHand(std::uint64_t line, const std::string& who, const char* name, const Counts& expected,
                  const Counts& actual);

  // Bonus tiles are set aside, never held: said once for each seat and tile.
  void bonusInHand(std::uint64_t line, int seat);

  void checkSize(std::uint64_t line, int seat, int expectedSize);

  // The record's holdings become the seat's, once they are checked against what follows.
  void finish(const Record& r, Seat& s, const std::string& who, const char* name, const Counts& expected,
              Holdings& now, bool meldsFollow, int sizeAdjust);

  // Bonus tiles drawn before this record must be in its list by now.
  void pendingBonus(Seat& s, std::uint64_t, const std::string& who);

  // More copies of a tile in sight than the game has.
  void checkSight(std::uint64_t line);

  void missingTai();

  Say say_;
  bool inHand_ = false;
  std::uint32_t hand_ = UINT32_MAX;
  bool broken_ = false;
  bool ended_ = false;
  int dealer_ = -1, east_ = -1;
  std::array<int, 4> positions_{0, 1, 2, 3};
  std::array<Seat, 4> seats_;
  int remain_ = tiles::kWallTiles;
  State state_ = kSetUp;
  int actor_ = -1;
  int discarder_ = -1;
  int drawn_ = kNoTile;
  bool bonusDrawn_ = false;
  int addedKong_ = kNoTile;
  // Only the latest discard can be claimed; the pile is counted by tile as it grows, so
  // that a record costs the same however long the hand has gone on.
  std::optional<Discard> latestDiscard_;
  Counts discardsInSight_{};
  // A record's holdings as read, before they become the seat's.
  std::unique_ptr<Holdings> scratch_ = std::make_unique<Holdings>();
  int winTile_ = kNoTile;
  int winFrom_ = -1;
  int sharedWinTiles_ = 0;
  // (Deques: a hostile hand of millions of wins grows them without copying.)
  std::deque<int> winners_;
  std::deque<int> payers_;  // of each win, -1 for self-drawn
  std::deque<std::uint64_t> wins_;
  std::size_t tais_ = 0;
  // 1 for each tile said to be in sight too often in this hand (ints: the sight check
  // reads them in one pass without branches).
  std::array<int, tiles::kTileCount> overSeen_{};
  std::uint64_t line_ = 0;
  // The message most records of a log whose meld lists change at every record get,
  // built here: while it is only counted (past the findings kept) its room is used again.
  std::string meldsMessage_;
  bool quiet_ = false;
  bool sizeQuiet_ = false;
};

}  // namespace audit
