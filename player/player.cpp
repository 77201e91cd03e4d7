#include "player/player.h"

#include <algorithm>
#include <cassert>

#include "tiles/new_entries.h"
#include "tiles/tile.h"
#include "tiles/words.h"

namespace {

using text::forEachNewEntry;

// The part of a list that is read: its first `bound` entries, and how many it holds in
// all. Counting the rest stores nothing.
struct Cut {
  std::string_view kept;
  std::size_t total = 0;
};
Cut cutAt(std::string_view listText, std::size_t bound) {
  Cut cut{listText, 0};
  // n entries take at least 2n - 1 bytes: a shorter text holds no more than `bound`, and
  // then nothing is counted (the total is only read when it is over the bound).
  if (listText.size() < 2 * bound + 1) return cut;
  text::forEachWord(listText, [&](std::string_view piece) {
    if (++cut.total == bound) {
      cut.kept = listText.substr(0, static_cast<std::size_t>(piece.data() + piece.size() - listText.data()));
    }
  });
  return cut;
}

std::string cutMessage(const char* what, std::size_t total, const char* noun, const char* verb) {
  return std::string(what) + " holds " + std::to_string(total) + " " + noun + "; only the first " +
         std::to_string(Player::kMaxEntries) + " are " + verb;
}

// Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an
// overlapping copy (a false -Wrestrict).
std::string quoted(std::string_view entry) {
  std::string out(1, '"');
  out += entry;
  out += '"';
  return out;
}

// Makes `out` the tile of each of the first `bound` pieces of `text`. Written through
// a pointer into `out`, made as long as the text can fill first and cut to what it held
// after, since a hand is read at every record (and is about as long as the last one).
void setTiles(std::string_view text, std::size_t bound, std::vector<Player::Tile>& out) {
  // A piece takes at least two bytes with the space after it, the last one byte. A list
  // with room enough already is written over in place.
  const std::size_t room = std::min((text.size() + 1) / 2, bound);
  if (out.size() < room) out.resize(room);
  Player::Tile* const first = out.data();
  Player::Tile* const last = first + room;
  Player::Tile* at = first;
  // The usual text first: two-byte codes, each followed by one space.
  const char* p = text.data();
  const char* const end = p + text.size();
  // (As many as both the text and the room allow, counted once.)
  std::size_t usualCodes = std::min(static_cast<std::size_t>(end - p) / 3, static_cast<std::size_t>(last - at));
  for (; usualCodes > 0 && p[2] == ' ' && p[0] != ' ' && p[1] != ' '; --usualCodes) {
    *at++ = Player::Tile::fromCode(std::string_view(p, 2));
    p += 3;
  }
  // Then the rest (the last code, or text of another shape) piece by piece.
  text::forEachWord(std::string_view(p, static_cast<std::size_t>(end - p)), [&](std::string_view piece) {
    if (at != last) *at++ = Player::Tile::fromCode(piece);
  });
  out.resize(static_cast<std::size_t>(at - first));
}

// Whether each of the first `bound` pieces of `text` is a tile code. The usual hand, two-
// byte codes each followed by one space, is read three bytes at a time.
bool allTileCodes(std::string_view text, std::size_t bound) {
  const char* p = text.data();
  const char* const end = p + text.size();
  std::size_t n = 0;
  for (; end - p >= 3 && p[2] == ' ' && p[0] != ' ' && p[1] != ' ' && n < bound; p += 3, ++n) {
    if (tiles::codeIndex(std::string_view(p, 2)) < 0) return false;
  }
  bool all = true;
  text::forEachWord(std::string_view(p, static_cast<std::size_t>(end - p)), [&](std::string_view piece) {
    if (n++ < bound && tiles::codeIndex(piece) < 0) all = false;
  });
  return all;
}

}  // namespace

namespace {
void putTiles(std::string& out, const std::vector<tiles::Tile>& list) {
  text::appendBytes(out, list.size());
  for (const tiles::Tile t : list) out += static_cast<char>(t.value());
}
void putTexts(std::string& out, const std::vector<std::string>& texts) {
  text::appendBytes(out, texts.size());
  for (const std::string& t : texts) text::appendSized(out, t);
}
}  // namespace

void Player::appendReplayState(std::string& out) const {
  text::appendBytes(out, position);
  text::appendBytes(out, wind);
  text::appendBytes(out, credit);
  text::appendBytes(out, creditDelta);
  out += static_cast<char>(drawn.value());
  out += static_cast<char>(action);
  putTiles(out, hand);
  text::appendBytes(out, melds.size());
  for (const Meld& m : melds) {
    out += static_cast<char>(m.kind);
    for (const Tile t : m.tiles) out += static_cast<char>(t.value());
  }
  putTiles(out, bonus);
  text::appendBytes(out, discards.size());
  for (const Discard& d : discards) {
    out += static_cast<char>(d.tile.value());
    out += static_cast<char>(d.taken);
  }
  putTexts(out, seenChows);
  putTexts(out, seenPongs);
  putTexts(out, seenKongs);
  putTexts(out, seenConcealedKongs);
  for (const std::string& t : meldTexts_) text::appendSized(out, t);
  text::appendBytes(out, newKongAt_);
  text::appendBytes(out, static_cast<char>(discardsCut_));
}

Player::Problems Player::init(std::string_view handText, std::string_view bonusText) {
  clear();
  Problems problems = setHand(handText);
  for (std::string& problem : setBonus(bonusText)) problems.push_back(std::move(problem));
  return problems;
}

void Player::clear() {
  clearOneShots();
  hand.clear();
  melds.clear();
  bonus.clear();
  discards.clear();
  seenChows.clear();
  seenPongs.clear();
  seenKongs.clear();
  seenConcealedKongs.clear();
  for (std::string& text : meldTexts_) text.clear();
  bonusText_.clear();
  newKongAt_ = std::string::npos;
  discardsCut_ = false;
}

Player::Problems Player::setHand(std::string_view handText) {
  const Cut cut = cutAt(handText, kMaxEntries);
  setTiles(cut.kept, kMaxEntries, hand);
  if (cut.total > kMaxEntries) return {cutMessage("hand", cut.total, "tiles", "kept")};
  return {};
}

void Player::drawTile(std::string_view code) { drawn = Tile::fromCode(code); }

Player::Problems Player::discardTile(std::string_view code, DiscardRef& latest) {
  if (discards.size() >= kMaxEntries) {
    // Nothing for a claim to take: the latest discard is one that is not kept.
    latest = {};
    // Said once a hand: a pile that runs over does so at every later discard.
    if (discardsCut_) return {};
    discardsCut_ = true;
    return {"discard pile holds " + std::to_string(discards.size()) +
            " tiles; this and the seat's later discards in this hand are not kept"};
  }
  discards.push_back({Tile::fromCode(code), false});
  latest = {this, discards.size() - 1};
  return {};
}

namespace {
void markTaken(const Player::DiscardRef& latest) {
  Player* owner = latest.owner;
  // Discarding sets it; the table resets it when a seat is set up afresh or goes.
  assert((!owner || latest.index < owner->discards.size()) && "latest discard outside its pile");
  if (owner && latest.index < owner->discards.size()) owner->discards[latest.index].taken = true;
}
}  // namespace

Player::Problems Player::setState(std::string_view word, std::string_view code, DiscardRef& latest) {
  // A claim of the latest discard takes it from its pile; a kong made from the seat's
  // own tiles (added or concealed) and a win leave every pile as it was.
  struct Claim {
    std::string_view word;
    Action action;
    bool takesDiscard;
  };
  static constexpr Claim claims[] = {
      {words::kChow, Action::kChow, true},          {words::kPong, Action::kPong, true},
      {words::kKong, Action::kKong, true},          {words::kAddedKong, Action::kKong, false},
      {words::kConcealedKong, Action::kKong, false}, {words::kWin, Action::kWin, false},
      {words::kSelfDrawnWin, Action::kSelfDrawnWin, false},
  };
  if (word == words::kDiscard) return discardTile(code, latest);
  for (const Claim& claim : claims) {
    if (word != claim.word) continue;
    action = claim.action;
    if (claim.takesDiscard) markTaken(latest);
    if (word == words::kAddedKong) return mergeAddedKong();
    return {};
  }
  return {};
}

Player::Problems Player::setDoor(std::string_view chows, std::string_view pongs, std::string_view kongs,
                                 std::string_view concealedKongs) {
  newKongAt_ = std::string::npos;
  // Most records repeat the seat's meld lists as they were: nothing new to read. (A list
  // that was cut is kept as its cut text, which holds no more entries than are read.)
  if (text::sameBytes(chows, meldTexts_[0]) && text::sameBytes(pongs, meldTexts_[1]) &&
      text::sameBytes(kongs, meldTexts_[2]) && text::sameBytes(concealedKongs, meldTexts_[3])) {
    return {};
  }
  return readMelds(chows, pongs, kongs, concealedKongs);
}

Player::Problems Player::readMelds(std::string_view chows, std::string_view pongs, std::string_view kongs,
                                   std::string_view concealedKongs) {
  constexpr std::string_view suits = tiles::kSuits;
  Problems problems;
  // Only the first kMaxEntries entries of a list are read; the rest is counted, not kept.
  static constexpr const char* listNames[4] = {"chow list", "pong list", "kong list", "concealed-kong list"};
  const std::string_view texts[4] = {chows, pongs, kongs, concealedKongs};
  std::array<std::string_view, 4> lists;
  for (std::size_t i = 0; i < 4; ++i) {
    const Cut cut = cutAt(texts[i], kMaxEntries);
    lists[i] = cut.kept;
    if (cut.total > kMaxEntries) problems.push_back(cutMessage(listNames[i], cut.total, "entries", "read"));
  }
  // Most records repeat the seat's meld lists as they were: nothing new to read.
  if (std::equal(lists.begin(), lists.end(), meldTexts_.begin())) return problems;

  // The row holds at most kMaxEntries melds; later ones are counted and not shown.
  std::size_t notShown = 0;
  auto roomForOne = [&] {
    if (melds.size() < kMaxEntries) return true;
    ++notShown;
    return false;
  };

  forEachNewEntry(lists[0], seenChows, meldTexts_[0], entryRoom_, [&](std::string_view entry) {
    auto code = text::parseDecimal(entry);
    if (!code || *code < 0 || *code >= static_cast<int>(suits.size()) * 21) {
      problems.push_back("chow entry " + quoted(entry) + " is not a chow code 0 to 125; not shown");
      return;
    }
    if (!roomForOne()) return;
    const int n = *code;
    const char suit = suits[n / 21];
    const int r = (n % 21) / 3;
    const int order = n % 3;
    const int ranks[3][3] = {{r, r + 1, r + 2}, {r, r + 2, r + 1}, {r + 1, r, r + 2}};
    Meld chow{MeldKind::kChow, {}};
    for (std::size_t i = 0; i < 3; ++i) {
      const char tileCode[2] = {static_cast<char>('0' + ranks[order][i]), suit};
      chow.tiles[i] = Tile::fromCode(std::string_view(tileCode, 2));
    }
    melds.push_back(chow);
  });

  // Pongs, exposed kongs and concealed kongs name a tile by its catalogue index.
  struct Kind {
    std::vector<std::string> Player::*seen;
    const char* name;
    MeldKind kind;
    std::size_t slot;
  };
  static constexpr Kind kinds[] = {
      {&Player::seenPongs, "pong", MeldKind::kPong, 1},
      {&Player::seenKongs, "kong", MeldKind::kKong, 2},
      {&Player::seenConcealedKongs, "concealed kong", MeldKind::kConcealedKong, 3},
  };
  for (const Kind& kind : kinds) {
    forEachNewEntry(lists[kind.slot], this->*kind.seen, meldTexts_[kind.slot], entryRoom_, [&](std::string_view entry) {
      auto index = text::parseDecimal(entry);
      if (!index || *index < 0 || *index >= static_cast<int>(tiles::kTileCount)) {
        problems.push_back(std::string(kind.name) + " entry " + quoted(entry) +
                           " is not a tile index 0 to 41; not shown");
        return;
      }
      if (!roomForOne()) return;
      if (kind.kind == MeldKind::kKong) newKongAt_ = melds.size();
      const Tile face = Tile::ofKind(static_cast<std::size_t>(*index));
      melds.push_back({kind.kind, {face, face, face}});
    });
  }
  if (notShown > 0) {
    problems.push_back("meld row holds " + std::to_string(kMaxEntries) + " melds; " + std::to_string(notShown) +
                       " new " + (notShown == 1 ? "meld is" : "melds are") + " not shown");
  }
  return problems;
}

Player::Problems Player::setBonus(std::string_view bonusText) {
  const Cut cut = cutAt(bonusText, kMaxEntries);
  // Most records repeat the seat's bonus list: then its tiles are as they were. (A
  // cleared seat holds none and remembers an empty text.)
  if (!text::sameBytes(cut.kept, bonusText_)) {
    bonusText_.assign(cut.kept);
    bonus.clear();
    text::forEachWord(cut.kept, [this](std::string_view rank) {
      // A bonus tile is named by its rank alone: rank r is tile rF.
      const char code[2] = {rank[0], 'F'};
      bonus.push_back(rank.size() == 1 ? Tile::fromCode(std::string_view(code, 2)) : Tile::unknown());
    });
  }
  if (cut.total > kMaxEntries) return {cutMessage("bonus list", cut.total, "tiles", "kept")};
  return {};
}

Player::Problems Player::codeProblems(const text::Fields& record, bool seatLine) {
  return codeProblems(record, seatLine, allTileCodes(record.field(4), kMaxEntries));
}

Player::Problems Player::recordCodeProblems(const text::Fields& record, bool seatLine) const {
  // The seat holds the record's kept hand entries as tiles: one that is no code is
  // unknown.
  const bool handOfCodes = std::none_of(hand.begin(), hand.end(), [](Tile t) { return t.isUnknown(); });
  return codeProblems(record, seatLine, handOfCodes);
}

Player::Problems Player::codeProblems(const text::Fields& record, bool seatLine, bool handOfCodes) {
  Problems problems;
  auto isCode = [](std::string_view code) { return tiles::codeIndex(code) >= 0; };
  // Only what a seat keeps is checked: a hand of millions of junk codes is said to be
  // cut by the seat, not listed code by code.
  // Read in place, word by word: this runs at every record of a check.
  // A hand of codes alone, the usual case, builds no message.
  std::size_t n = 0;
  if (!handOfCodes) {
    text::forEachWord(record.field(4), [&](std::string_view code) {
      if (n++ < kMaxEntries && !isCode(code)) {
        problems.push_back("hand holds \"" + std::string(code) + "\", which is no tile code");
      }
    });
  }
  n = 0;
  text::forEachWord(record.field(9), [&](std::string_view rank) {
    if (n++ < kMaxEntries && (rank.size() != 1 || rank[0] < '0' || rank[0] > '7')) {
      problems.push_back("bonus list holds \"" + std::string(rank) + "\", which is no bonus rank 0 to 7");
    }
  });
  const std::string_view word = record.field(2);
  if (!seatLine && (word == words::kDraw || word == words::kDiscard) && !isCode(record.field(3))) {
    problems.push_back("tile \"" + std::string(record.field(3)) + "\" of the draw or discard is no tile code");
  }
  return problems;
}

Player::Problems Player::mergeAddedKong() {
  // The kong this record's lists added.
  const std::size_t kong = newKongAt_;
  newKongAt_ = std::string::npos;
  if (kong >= melds.size() || melds[kong].kind != MeldKind::kKong) {
    return {"added kong adds no new kong to the kong list; melds kept as they were"};
  }
  // The first pong of the same face before it grows into the kong in place.
  const Tile face = melds[kong].face();
  for (std::size_t at = 0; at < kong; ++at) {
    if (melds[at].kind == MeldKind::kPong && melds[at].face() == face) {
      melds[at].kind = MeldKind::kKong;
      melds.erase(melds.begin() + static_cast<std::ptrdiff_t>(kong));
      return {};
    }
  }
  return {"added kong finds no pong of its tile in the melds; the kong stays a meld of its own"};
}
