#pragma once
// One seat at the table as far as the replay has gone: the tiles it holds, shows and has
// discarded, its melds with their kinds and its latest action. It never checks the
// rules; the latest discard at the table is the table's (Subject's), handed in.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tiles/text.h"
#include "tiles/tile.h"

class Player {
 public:
  using Tile = tiles::Tile;
  // Messages about what a call could not apply, for the replay to report; no message
  // means everything was applied.
  using Problems = std::vector<std::string>;

  // How many entries a seat keeps of one hand, one meld list, the bonus list, its meld
  // row (melds) and its discard pile in one hand. A real hand holds at most 17 tiles,
  // 8 melds and 8 bonus tiles, and a seat discards well under 144 tiles; the bound only
  // keeps a hostile log from costing more than the table can show. What lies beyond it
  // is dropped with a message.
  static constexpr std::size_t kMaxEntries = 1024;

  // The action a seat's latest record shows, until the next step.
  enum class Action : std::uint8_t { kNone, kChow, kPong, kKong, kWin, kSelfDrawnWin };

  enum class MeldKind : std::uint8_t { kChow, kPong, kKong, kConcealedKong };
  struct Meld {
    MeldKind kind;
    // A chow's three tiles in the order it shows them; a pong's or a kong's face first.
    std::array<Tile, 3> tiles;
    Tile face() const { return tiles[0]; }
    // How many tiles it shows: a kong four (a concealed kong face down at both ends).
    std::size_t size() const { return kind == MeldKind::kKong || kind == MeldKind::kConcealedKong ? 4 : 3; }
    bool operator==(const Meld&) const = default;
  };

  struct Discard {
    Tile tile;
    bool taken;
  };
  // Where the latest discard at the whole table lies: a seat and an index in its pile.
  // The table keeps it and hands it to the calls that discard or claim.
  struct DiscardRef {
    Player* owner = nullptr;
    std::size_t index = 0;
  };

  Player() = default;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Sets the seat up for a new hand: clear, then the hand text and the bonus list.
  Problems init(std::string_view handText, std::string_view bonusText);
  // Empties the hand, melds, bonus tiles, discards, seen lists and one-shot slots;
  // keeps position, wind and scores.
  void clear();
  // Ends the one-shots (the drawn tile and the action): every step starts with this.
  void clearOneShots() {
    drawn = Tile::none();
    action = Action::kNone;
  }
  // Keeps the first kMaxEntries tiles of the text.
  Problems setHand(std::string_view handText);
  void drawTile(std::string_view code);
  // Adds the tile to the pile and makes it the latest discard at the table; a pile that
  // holds kMaxEntries tiles keeps none, and then a claim takes nothing; that is said at
  // the first such discard of the hand only.
  Problems discardTile(std::string_view code, DiscardRef& latest);
  // Applies an action word (whole-field byte equality); unknown words change nothing.
  // A claim of a discard marks the latest discard taken. An added kong merges the kong
  // that this record's setDoor appended into the pong of its tile; without such a kong,
  // or without that pong, the melds stay as they are.
  Problems setState(std::string_view word, std::string_view code, DiscardRef& latest);
  // Adds the melds that are new since the seat's previous record. Returns a message for
  // each new entry that names no meld (not a number, or outside the catalogue or the
  // chow codes); such an entry adds nothing. Reads the first kMaxEntries entries of each
  // list, and keeps at most kMaxEntries melds in the row.
  Problems setDoor(std::string_view chows, std::string_view pongs, std::string_view kongs,
                   std::string_view concealedKongs);
  // Keeps the first kMaxEntries tiles of the list.
  Problems setBonus(std::string_view bonusText);
  // What the log check says about a record's tile fields: each kept hand entry that is no
  // tile code, each kept bonus entry that is no rank 0 to 7, and (for an action record,
  // not a seat line) a draw's or discard's tile that is no tile code.
  static Problems codeProblems(const text::Fields& record, bool seatLine);
  // The same for the record whose hand the seat has just taken in (setHand or init):
  // its hand entries are read from the seat's tiles, not from the text again.
  Problems recordCodeProblems(const text::Fields& record, bool seatLine) const;
  static text::Fields split(std::string_view text) { return text::splitWords(text); }
  std::int32_t getBonusCnt() const { return static_cast<std::int32_t>(bonus.size()); }
  bool isReversed() const { return position == 2; }
  // Appends, as bytes, every field that a later record or drawing reads (the replay
  // compares two states with it).
  void appendReplayState(std::string& out) const;

  std::int32_t position = 0;
  std::int32_t wind = 0;
  std::int32_t credit = 0;
  // Wider than the score so that a change between two extreme scores cannot wrap.
  std::int64_t creditDelta = 0;
  // The one-shots: the tile just drawn and the action, from the step that sets them
  // until the next step begins.
  Tile drawn;
  Action action = Action::kNone;
  std::vector<Tile> hand;
  // The meld row, in the order the melds first appeared.
  std::vector<Meld> melds;
  std::vector<Tile> bonus;
  std::vector<Discard> discards;
  std::vector<std::string> seenChows;
  std::vector<std::string> seenPongs;
  std::vector<std::string> seenKongs;
  std::vector<std::string> seenConcealedKongs;

 private:
  // The four meld lists as the seat's previous record wrote them: an unchanged list
  // holds nothing new, which saves reading it again.
  std::array<std::string, 4> meldTexts_;
  // The kept part of the bonus list the seat's tiles were last read from: most records
  // repeat it, and then the tiles are as they were.
  std::string bonusText_;
  // Room for a meld list's entries while setDoor sorts them; not read after the call.
  std::vector<std::string_view> entryRoom_;
  // Where in `melds` the latest setDoor appended an exposed kong, for an added kong of
  // the same record to merge; npos when it appended none.
  std::size_t newKongAt_ = std::string::npos;
  // The pile ran over in this hand and that has been said.
  bool discardsCut_ = false;

  Problems mergeAddedKong();
  static Problems codeProblems(const text::Fields& record, bool seatLine, bool handOfCodes);
  // setDoor's work when a meld list is not as the seat's previous record wrote it (kept
  // apart so that the usual call, with every list as it was, sets up nothing more).
  Problems readMelds(std::string_view chows, std::string_view pongs, std::string_view kongs,
                     std::string_view concealedKongs);
};
