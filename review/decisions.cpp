#include "review/decisions.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <memory>
#include <optional>

#include "replay/game_log.h"
#include "tiles/new_entries.h"
#include "tiles/text.h"
#include "tiles/tiles.h"
#include "tiles/words.h"

namespace review {

std::string_view lossName(Loss loss) {
  switch (loss) {
    case Loss::kNone:
      return "none";
    case Loss::kAcceptance:
      return "acceptance";
    case Loss::kShanten:
      return "shanten";
    case Loss::kDeclined:
      return "declined";
  }
  return "none";
}

const Option& Decision::chosen() const {
  assert(scored());
  for (const Option& o : options) {
    if (o.kind == discard) return o;
  }
  assert(false && "a scored decision has an option for its discard");
  return options.front();
}

std::vector<Option> Decision::ranked() const {
  std::vector<Option> out = options;
  std::stable_sort(out.begin(), out.end(), [](const Option& a, const Option& b) {
    if (a.shanten != b.shanten) return a.shanten < b.shanten;
    return a.accepted > b.accepted;
  });
  return out;
}

void SeatTotals::add(const SeatTotals& more) {
  decisions += more.decisions;
  unreadable += more.unreadable;
  agreed += more.agreed;
  shantenLosses += more.shantenLosses;
  acceptanceLosses += more.acceptanceLosses;
  declined += more.declined;
  acceptedLost += more.acceptedLost;
}

void SeatTotals::add(const Decision& d) {
  ++decisions;
  if (!d.scored()) {
    ++unreadable;
    return;
  }
  if (d.best >> d.discard & 1) ++agreed;
  switch (d.loss) {
    case Loss::kShanten:
      ++shantenLosses;
      break;
    case Loss::kAcceptance:
      ++acceptanceLosses;
      acceptedLost += static_cast<std::uint64_t>(d.acceptedLost);
      break;
    case Loss::kDeclined:
      ++declined;
      break;
    case Loss::kNone:
      break;
  }
}

std::vector<HandLine> handLines(const GameLog& log, std::uint32_t index) {
  std::vector<HandLine> lines;
  if (index >= log.handCount()) return lines;
  for (std::uint32_t t = log.nextFilledTurn(index, 0); t < log.turnGroupCount(index); t = log.nextFilledTurn(index, t + 1)) {
    const std::uint32_t n = log.lineCount(index, t);
    for (std::uint32_t i = 0; i < n; ++i) {
      lines.push_back({log.line(index, t, i), log.lineNumber(index, t, i), t, i});
    }
  }
  return lines;
}

void Reviewer::reviewHand(const GameLog& log, std::uint32_t index, const Visit& visit) {
  // Line by line from the log: a hand of millions of lines is never copied.
  beginHand(index + 1);
  if (index >= log.handCount()) return;
  for (std::uint32_t t = log.nextFilledTurn(index, 0); t < log.turnGroupCount(index); t = log.nextFilledTurn(index, t + 1)) {
    const std::uint32_t n = log.lineCount(index, t);
    for (std::uint32_t i = 0; i < n; ++i) reviewLine({log.line(index, t, i), log.lineNumber(index, t, i), t, i}, visit);
  }
}

namespace {

constexpr std::uint64_t kNoPlace = ~std::uint64_t{0};

// A meld a seat shows: its tiles in the order they show, and whether it is a concealed
// kong (of which other seats see two faces).
struct Meld {
  std::vector<int> kinds;
  bool concealed = false;
};

// What the review follows of one seat through a hand.
struct Seat {
  // The concealed hand the seat's latest record left it with, as counts of the 42 kinds,
  // with the tiles of its text that are no tile counted apart; none before any record.
  bool held = false;
  std::array<int, tiles::kTileCount> holding{};
  int notTiles = 0;
  std::uint64_t heldPlace = kNoPlace;
  std::uint64_t heldLine = 0;

  std::vector<Meld> melds;
  // The melds' tiles by kind, counted again whenever the melds change: `meldTiles` all of
  // them, as the seat sees its own, and `faceUp` those face up, as the table shows them
  // (a concealed kong, four of one kind, shows two).
  Counts meldTiles{};
  Counts faceUp{};
  // The meld lists as the seat's previous record wrote them, sorted, for the entries
  // that are new (counted as a multiset).
  std::array<std::vector<std::string>, 4> seen;
  std::array<std::string, 4> lastText;
  std::vector<std::string_view> entryRoom;  // room to sort a list's entries in
  std::size_t newKongAt = SIZE_MAX;

  std::vector<std::pair<int, bool>> discards;  // kind (-1 for no tile) and taken
  // The discards not taken, by kind, kept as they come and go: every decision reads them.
  Counts unclaimed{};
  bool ready = false;

  void countMelds() {
    meldTiles.fill(0);
    faceUp.fill(0);
    for (const Meld& meld : melds) {
      // A concealed kong's first and last tiles lie face down.
      const std::size_t from = meld.concealed ? 1 : 0;
      const std::size_t to = meld.concealed && meld.kinds.size() > 1 ? meld.kinds.size() - 1 : meld.kinds.size();
      for (std::size_t i = 0; i < meld.kinds.size(); ++i) {
        const int k = meld.kinds[i];
        if (k < 0 || static_cast<std::size_t>(k) >= kKinds) continue;
        ++meldTiles[static_cast<std::size_t>(k)];
        if (i >= from && i < to) ++faceUp[static_cast<std::size_t>(k)];
      }
    }
  }
  void discard(int kind) {
    discards.emplace_back(kind, false);
    if (kind >= 0 && static_cast<std::size_t>(kind) < kKinds) ++unclaimed[static_cast<std::size_t>(kind)];
  }
  void take(std::size_t index) {
    auto& [kind, taken] = discards[index];
    if (taken) return;
    taken = true;
    if (kind >= 0 && static_cast<std::size_t>(kind) < kKinds) --unclaimed[static_cast<std::size_t>(kind)];
  }

  void clear() { *this = Seat{}; }
};

// The counts of a hand text's tiles, with the pieces that are no tile counted apart.
void readHand(std::string_view text, std::array<int, tiles::kTileCount>& counts, int& notTiles) {
  counts.fill(0);
  notTiles = 0;
  text::forEachWord(text, [&](std::string_view piece) {
    const int kind = kindOf(piece);
    if (kind < 0) {
      ++notTiles;
    } else {
      ++counts[static_cast<std::size_t>(kind)];
    }
  });
}

// Calls f(entry) for each entry of a meld list that is new since the seat's previous
// record, counted as a multiset, in ascending byte order, as the table shows new melds.
// Only the first kMostEntries entries of a list are read, as the table reads them.
constexpr std::size_t kMostEntries = 1024;

template <typename F>
void forEachNewEntry(std::string_view listText, std::vector<std::string>& seen, std::string& lastText,
                     std::vector<std::string_view>& sorted, F&& f) {
  // The same list as last time (the common case) needs no scan: what was read last is
  // within the first kMostEntries pieces already.
  if (listText == lastText) return;
  // The part of the list that is read: its first kMostEntries pieces.
  std::size_t end = 0;
  for (std::size_t pieces = 0; end < listText.size() && pieces < kMostEntries; ++pieces) {
    while (end < listText.size() && listText[end] == ' ') ++end;
    while (end < listText.size() && listText[end] != ' ') ++end;
  }
  text::forEachNewEntry(listText.substr(0, end), seen, lastText, sorted, std::forward<F>(f));
}

// The melds new since the seat's previous record, appended as the table shows them:
// chows, then pongs, exposed kongs and concealed kongs.
void addMelds(Seat& seat, const text::Fields& record) {
  seat.newKongAt = SIZE_MAX;
  if (seat.melds.size() >= kMostEntries) return;
  forEachNewEntry(record.field(5), seat.seen[0], seat.lastText[0], seat.entryRoom, [&](std::string_view entry) {
    const auto code = text::parseDecimal(entry);
    if (!code || *code < 0 || *code >= 6 * 21) return;
    const int suit = *code / 21;
    const int r = (*code % 21) / 3;
    const int order = *code % 3;
    const int ranks[3][3] = {{r, r + 1, r + 2}, {r, r + 2, r + 1}, {r + 1, r, r + 2}};
    Meld meld;
    for (const int rank : ranks[order]) {
      const char code2[2] = {static_cast<char>('0' + rank), tiles::kSuits[static_cast<std::size_t>(suit)]};
      meld.kinds.push_back(kindOf(std::string_view(code2, 2)));
    }
    seat.melds.push_back(std::move(meld));
  });
  struct Kind {
    std::size_t slot;
    int count;
    bool concealed;
  };
  static constexpr Kind kinds[] = {{1, 3, false}, {2, 4, false}, {3, 4, true}};
  for (const Kind& kind : kinds) {
    forEachNewEntry(record.field(4 + kind.slot + 1), seat.seen[kind.slot], seat.lastText[kind.slot], seat.entryRoom,
                    [&](std::string_view entry) {
                      const auto index = text::parseDecimal(entry);
                      if (!index || *index < 0 || *index >= static_cast<int>(tiles::kTileCount)) return;
                      if (kind.slot == 2) seat.newKongAt = seat.melds.size();
                      seat.melds.push_back({std::vector<int>(static_cast<std::size_t>(kind.count), *index), kind.concealed});
                    });
  }
}

// An added kong grows the first pong of its tile into the kong the record's lists added.
void mergeAddedKong(Seat& seat) {
  const std::size_t kong = seat.newKongAt;
  seat.newKongAt = SIZE_MAX;
  if (kong >= seat.melds.size()) return;
  const int face = seat.melds[kong].kinds.front();
  for (std::size_t i = 0; i < kong; ++i) {
    const Meld& m = seat.melds[i];
    if (!m.concealed && m.kinds.size() == 3 && m.kinds[0] == face && m.kinds[1] == face && m.kinds[2] == face) {
      seat.melds[i].kinds.push_back(face);
      seat.melds.erase(seat.melds.begin() + static_cast<std::ptrdiff_t>(kong));
      seat.countMelds();
      return;
    }
  }
}

}  // namespace

struct Reviewer::Table {
  std::uint32_t hand = 0;     // counted from 1
  std::size_t setUpLeft = 0;  // seat lines still to come after a header
  std::array<Seat, 4> seats;
  int latestSeat = -1;  // the latest discard at the table
  std::size_t latestIndex = 0;
};

void Reviewer::tableAtDecision(std::array<Counts, 4>& faces, std::array<Counts, 4>& discards) const {
  for (std::size_t s = 0; s < 4; ++s) {
    if (!visiting_) {
      faces[s].fill(0);
      discards[s].fill(0);
      continue;
    }
    const Seat& seat = visiting_->seats[s];
    faces[s] = seat.faceUp;
    discards[s] = seat.unclaimed;
  }
}

bool Reviewer::score(Decision& d) {
  const int m = static_cast<int>(d.melds.size());
  const int sets = 5 - m;
  if (sets < 0) return false;
  int size = 0;
  for (const int n : d.tiles) size += n;
  if (size != 3 * sets + 2) return false;
  Counts limits;
  limits.fill(4);
  for (const std::vector<int>& meld : d.melds) {
    for (const int k : meld) {
      if (k >= 0 && static_cast<std::size_t>(k) < kKinds) --limits[static_cast<std::size_t>(k)];
    }
  }
  for (int& l : limits) l = std::max(l, 0);

  ShantenCalculator& c = calculator_;
  // The whole hand's groups, and for each group the join of the other three, so that an
  // option changes only its own group's table.
  std::array<ShantenCalculator::Joined, ShantenCalculator::kGroups> tables;
  for (int g = 0; g < ShantenCalculator::kGroups; ++g) tables[static_cast<std::size_t>(g)] = ShantenCalculator::single(c.group(g, d.tiles, limits), g);
  std::array<ShantenCalculator::Joined, ShantenCalculator::kGroups> others;
  {
    const auto& t = tables;
    const ShantenCalculator::Joined ab = ShantenCalculator::join(t[0], t[1], sets);
    const ShantenCalculator::Joined cd = ShantenCalculator::join(t[2], t[3], sets);
    others[0] = ShantenCalculator::join(t[1], cd, sets);
    others[1] = ShantenCalculator::join(t[0], cd, sets);
    others[2] = ShantenCalculator::join(ab, t[3], sets);
    others[3] = ShantenCalculator::join(ab, t[2], sets);
  }
  const Evaluation whole = ShantenCalculator::finish(others[3], c.group(3, d.tiles, limits), 3, sets);
  if (!whole.possible()) return false;
  const bool complete = whole.lacking == 0;

  d.options.clear();
  Counts without = d.tiles;
  for (std::size_t t = 0; t < kKinds; ++t) {
    if (d.tiles[t] == 0) continue;
    --without[t];
    const int g = ShantenCalculator::groupOf(t);
    const Evaluation e = ShantenCalculator::finish(others[static_cast<std::size_t>(g)], c.group(g, without, limits), g, sets);
    ++without[t];
    Option o;
    o.kind = static_cast<int>(t);
    o.shanten = e.shanten();
    o.accepts = e.accepts;
    for (KindSet rest = e.accepts; rest != 0; rest &= rest - 1) {
      o.accepted += d.unseen[static_cast<std::size_t>(std::countr_zero(rest))];
    }
    d.options.push_back(o);
  }
  int bestShanten = d.options.front().shanten;
  for (const Option& o : d.options) bestShanten = std::min(bestShanten, o.shanten);
  int bestAccepted = -1;
  for (const Option& o : d.options) {
    if (o.shanten == bestShanten) bestAccepted = std::max(bestAccepted, o.accepted);
  }
  d.best = 0;
  for (const Option& o : d.options) {
    if (o.shanten == bestShanten && o.accepted == bestAccepted) d.best |= KindSet{1} << o.kind;
  }
  d.shanten = bestShanten;
  const Option& mine = d.chosen();
  d.shantenLost = mine.shanten - bestShanten;
  d.acceptedLost = mine.shanten == bestShanten ? bestAccepted - mine.accepted : 0;
  if (complete) {
    d.loss = Loss::kDeclined;
  } else if (d.shantenLost > 0) {
    d.loss = Loss::kShanten;
  } else if (d.acceptedLost > 0) {
    d.loss = Loss::kAcceptance;
  } else {
    d.loss = Loss::kNone;
  }
  return true;
}

Reviewer::Reviewer() = default;
Reviewer::~Reviewer() = default;

void Reviewer::beginHand(std::uint32_t hand) {
  if (!table_) table_ = std::make_unique<Table>();
  *table_ = Table{};
  table_->hand = hand;
}

void Reviewer::reviewHand(std::uint32_t hand, const std::vector<HandLine>& lines, const Visit& visit) {
  beginHand(hand);
  for (const HandLine& line : lines) reviewLine(line, visit);
}

void Reviewer::reviewLine(const HandLine& line, const Visit& visit) {
  Table& table = *table_;
  const std::uint32_t hand = table.hand;
  std::size_t& setUpLeft = table.setUpLeft;
  const text::Fields record = text::splitAll(line.text, ',');
  const std::uint64_t place = std::uint64_t{line.turn} << 32 | line.index;
  if (!record.empty() && record[0] == words::kDrawnHand) return;
  if (record.size() >= 2 && text::contains(record[1], words::kWind)) {
    setUpLeft = 4;
    return;
  }
  if (setUpLeft > 0) {
    --setUpLeft;
    const auto seatNumber = record.size() >= 2 ? text::parseDecimal(record[1]) : std::nullopt;
    if (!seatNumber || *seatNumber < 0 || *seatNumber > 3) return;
    Seat& seat = table.seats[static_cast<std::size_t>(*seatNumber)];
    seat.clear();
    table.latestSeat = -1;
    readHand(record.field(4), seat.holding, seat.notTiles);
    seat.held = true;
    seat.heldPlace = place;
    seat.heldLine = line.line;
    return;
  }
  if (record.size() < 3) return;
  const auto seatNumber = text::parseDecimal(record[1]);
  const bool seatKnown = seatNumber && *seatNumber >= 0 && *seatNumber <= 3;
  if (record[2] == words::kReady) {
    if (seatKnown) table.seats[static_cast<std::size_t>(*seatNumber)].ready = true;
    return;
  }
  if (record[0] == words::kTai || record[0] == words::kScore) return;
  if (!seatKnown) return;
  const std::string_view word = record[2];
  const bool discard = word == words::kDiscard;
  Seat& seat = table.seats[static_cast<std::size_t>(*seatNumber)];
  // The discard's decision: where it lies and whose it is.
  auto decisionHere = [&] {
    Decision d;
    d.hand = hand;
    d.turn = line.turn;
    d.line = line.line;
    d.seat = *seatNumber;
    d.place = place;
    d.ready = seat.ready;
    return d;
  };
  if (record.size() < 10) {
    if (discard) {
      Decision d = decisionHere();
      d.unreadable = "the record has " + std::to_string(record.size()) + " fields, 10 needed";
      visit(d);
    }
    return;
  }
  const std::size_t meldsBefore = seat.melds.size();
  addMelds(seat, record);
  if (seat.melds.size() != meldsBefore) seat.countMelds();

  if (discard) {
    Decision d = decisionHere();
    d.before = seat.held ? seat.heldPlace : kNoPlace;
    std::array<int, tiles::kTileCount> counts{};
    int notTiles = 0;
    readHand(record[4], counts, notTiles);
    const int tile = kindOf(record[3]);
    if (tile >= 0) ++counts[static_cast<std::size_t>(tile)];
    int size = notTiles;
    bool bonus = false;
    for (std::size_t k = 0; k < counts.size(); ++k) {
      size += counts[k];
      if (k >= kKinds && counts[k] > 0) bonus = true;
    }
    const int m = static_cast<int>(seat.melds.size());
    if (tile < 0) {
      d.unreadable = "the tile discarded, \"" + text::printable(record[3], 16) + "\", is no tile";
    } else if (notTiles > 0) {
      d.unreadable = "the hand text holds " + std::to_string(notTiles) + (notTiles == 1 ? " piece" : " pieces") +
                     " that name no tile";
    } else if (bonus) {
      d.unreadable = "the hand holds a bonus tile";
    } else if (m > 5) {
      d.unreadable = "the seat shows " + std::to_string(m) + " melds; a hand has at most five";
    } else if (size != 17 - 3 * m) {
      d.unreadable = "the hand holds " + std::to_string(size) + " tiles; with " + std::to_string(m) +
                     (m == 1 ? " meld" : " melds") + " shown it needs " + std::to_string(17 - 3 * m);
    } else if (!seat.held) {
      d.unreadable = "no record of the seat comes before it in the hand";
    } else if (seat.notTiles > 0 || seat.holding != counts) {
      d.unreadable = "the hand and the tile discarded are not what the seat held after line " +
                     std::to_string(seat.heldLine);
    }
    if (d.scored()) {
      for (std::size_t k = 0; k < kKinds; ++k) d.tiles[k] = counts[k];
      for (const Meld& meld : seat.melds) {
        d.melds.push_back(meld.kinds);
        std::sort(d.melds.back().begin(), d.melds.back().end());
      }
      d.discard = tile;
      // What the seat cannot see: its hand, the melds on the table (another seat's
      // concealed kong shows two faces) and the discards nobody claimed.
      Counts seen = d.tiles;
      for (std::size_t s = 0; s < 4; ++s) {
        const Seat& other = table.seats[s];
        const Counts& melds = static_cast<int>(s) == d.seat ? other.meldTiles : other.faceUp;
        for (std::size_t k = 0; k < kKinds; ++k) seen[k] += melds[k] + other.unclaimed[k];
      }
      for (std::size_t k = 0; k < kKinds; ++k) d.unseen[k] = std::max(0, 4 - seen[k]);
      if (scoring_ && !score(d)) {
        d.unreadable = "no complete hand fits the tiles the seat's melds leave";
        d.tiles = {};
        d.melds.clear();
        d.discard = -1;
      }
    }
    visiting_ = &table;
    visit(d);
    visiting_ = nullptr;
    seat.discard(tile);
    table.latestSeat = *seatNumber;
    table.latestIndex = seat.discards.size() - 1;
    // What the discard leaves the seat holding: its hand text, read above.
    seat.holding = counts;
    if (tile >= 0) --seat.holding[static_cast<std::size_t>(tile)];
    seat.notTiles = notTiles;
    seat.held = false;
    return;
  }

  // The hand the record leaves the seat with: after a draw, its hand text and the tile
  // drawn (a draw's text may hold that tile already).
  readHand(record[4], seat.holding, seat.notTiles);
  seat.held = true;
  seat.heldPlace = place;
  seat.heldLine = line.line;
  if (word == words::kDraw) {
    int size = seat.notTiles;
    for (const int n : seat.holding) size += n;
    const int tile = kindOf(record[3]);
    if (tile >= 0 && size % 3 == 1) ++seat.holding[static_cast<std::size_t>(tile)];
    if (tile < 0 && size % 3 == 1) ++seat.notTiles;
  }
  const bool claims = word == words::kChow || word == words::kPong || word == words::kKong;
  if (claims && table.latestSeat >= 0) {
    Seat& owner = table.seats[static_cast<std::size_t>(table.latestSeat)];
    if (table.latestIndex < owner.discards.size()) owner.take(table.latestIndex);
  }
  if (word == words::kAddedKong) mergeAddedKong(seat);
}

}  // namespace review
