#include "player/player.h"

#include <algorithm>

#include "tiles/words.h"

tiles::PictureCatalogue Player::tileTexId;
Player::DiscardRef Player::currTileTexId;

namespace {

// The entries of a meld list that are new since the seat's previous record, counted as
// a multiset, in ascending byte order; `seen` becomes the list just read.
std::vector<std::string> newEntries(std::string_view listText, std::vector<std::string>& seen, std::string& lastText) {
  // The common cases, no melds of this kind or the same list as last time, cost nothing.
  if (listText == lastText) return {};
  lastText.assign(listText);
  if (seen.empty() && listText.find_first_not_of(' ') == std::string_view::npos) return {};
  std::vector<std::string> sorted;
  text::forEachWord(listText, [&](std::string_view piece) { sorted.emplace_back(piece); });
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> added;
  std::set_difference(sorted.begin(), sorted.end(), seen.begin(), seen.end(), std::back_inserter(added));
  seen = std::move(sorted);
  return added;
}

std::string quoted(std::string_view entry) { return "\"" + std::string(entry) + "\""; }

}  // namespace

Player::~Player() {
  if (currTileTexId.owner == this) currTileTexId = {};
}

void Player::init(std::string_view handText, std::string_view bonusText) {
  clear();
  setHand(handText);
  setBonus(bonusText);
}

void Player::clear() {
  currTileTexId = {};
  drawTileTexId = kNone;
  actionTexId = kNone;
  hand.clear();
  door.clear();
  bonus.clear();
  discardTiles.clear();
  seenChows.clear();
  seenPongs.clear();
  seenKongs.clear();
  seenConcealedKongs.clear();
  for (std::string& text : meldTexts_) text.clear();
}

void Player::setHand(std::string_view handText) {
  hand.clear();
  text::forEachWord(handText, [this](std::string_view code) { hand.push_back(tileTexId.lookup(code)); });
}

void Player::drawTile(std::string_view code) { drawTileTexId = tileTexId.lookup(code); }

void Player::discardTile(std::string_view code) {
  discardTiles.push_back({tileTexId.lookup(code), false});
  currTileTexId = {this, discardTiles.size() - 1};
}

void Player::markLatestDiscardTaken() {
  Player* owner = currTileTexId.owner;
  if (owner && currTileTexId.index < owner->discardTiles.size()) {
    owner->discardTiles[currTileTexId.index].taken = true;
  }
}

void Player::setState(std::string_view word, std::string_view code) {
  struct Claim {
    std::string_view word;
    std::string_view picture;
    bool takesDiscard;
  };
  static constexpr Claim claims[] = {
      {words::kChow, "chow", true},         {words::kPong, "pon", true},
      {words::kKong, "gon", true},          {words::kAddedKong, "gon", true},
      {words::kConcealedKong, "gon", false}, {words::kWin, "hu", false},
      {words::kSelfDrawnWin, "zimo", false},
  };
  if (word == words::kDiscard) {
    discardTile(code);
    return;
  }
  for (const Claim& claim : claims) {
    if (word != claim.word) continue;
    actionTexId = tileTexId.lookup(claim.picture);
    if (claim.takesDiscard) markLatestDiscardTaken();
    if (word == words::kAddedKong) mergeAddedKong();
    return;
  }
}

std::vector<std::string> Player::setDoor(std::string_view chows, std::string_view pongs,
                                         std::string_view kongs, std::string_view concealedKongs) {
  constexpr std::string_view suits = tiles::kSuits;
  std::vector<std::string> problems;
  // Most records repeat the seat's meld lists as they were: nothing new to read.
  if (chows == meldTexts_[0] && pongs == meldTexts_[1] && kongs == meldTexts_[2] && concealedKongs == meldTexts_[3]) {
    return problems;
  }

  for (const std::string& entry : newEntries(chows, seenChows, meldTexts_[0])) {
    auto code = text::parseDecimal(entry);
    if (!code || *code < 0 || *code >= static_cast<int>(suits.size()) * 21) {
      problems.push_back("chow entry " + quoted(entry) + " is not a chow code 0 to 125; not shown");
      continue;
    }
    const int n = *code;
    const char suit = suits[n / 21];
    const int r = (n % 21) / 3;
    const int order = n % 3;
    const int ranks[3][3] = {{r, r + 1, r + 2}, {r, r + 2, r + 1}, {r + 1, r, r + 2}};
    for (int rank : ranks[order]) {
      const char tileCode[2] = {static_cast<char>('0' + rank), suit};
      door.push_back(tileTexId.lookup(std::string_view(tileCode, 2)));
    }
    door.push_back(kNone);
  }

  // Pongs, exposed kongs and concealed kongs name a tile by its catalogue index.
  struct Kind {
    std::string_view list;
    std::vector<std::string>* seen;
    const char* name;
    int count;
    bool faceDownEnds;
    std::size_t textSlot;
  };
  const Kind kinds[] = {
      {pongs, &seenPongs, "pong", 3, false, 1},
      {kongs, &seenKongs, "kong", 4, false, 2},
      {concealedKongs, &seenConcealedKongs, "concealed kong", 4, true, 3},
  };
  for (const Kind& kind : kinds) {
    for (const std::string& entry : newEntries(kind.list, *kind.seen, meldTexts_[kind.textSlot])) {
      auto index = text::parseDecimal(entry);
      if (!index || *index < 0 || *index >= static_cast<int>(tiles.size())) {
        problems.push_back(std::string(kind.name) + " entry " + quoted(entry) +
                           " is not a tile index 0 to 41; not shown");
        continue;
      }
      const PictureId face = tileTexId.lookup(tiles[*index]);
      for (int i = 0; i < kind.count; ++i) {
        const bool end = i == 0 || i == kind.count - 1;
        door.push_back(kind.faceDownEnds && end ? tileTexId.lookup("back") : face);
      }
      door.push_back(kNone);
    }
  }
  return problems;
}

void Player::setBonus(std::string_view bonusText) {
  bonus.clear();
  text::forEachWord(bonusText, [this](std::string_view rank) {
    if (rank.size() == 1) {
      const char code[2] = {rank[0], 'F'};
      bonus.push_back(tileTexId.lookup(std::string_view(code, 2)));
    } else {
      bonus.push_back(tileTexId.lookup(std::string(rank) + 'F'));
    }
  });
}

void Player::mergeAddedKong() {
  if (door.size() < 4) return;
  const PictureId v = door[door.size() - 2];
  auto first = std::find(door.begin(), door.end(), v);
  door.insert(first, v);
  door.resize(door.size() - 5);
}
