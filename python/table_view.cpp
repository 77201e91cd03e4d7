#include "python/table_view.h"

#include <string_view>

#include "app/big5.h"
#include "app/headless.h"
#include "player/player.h"
#include "replay/subject.h"
#include "tiles/tiles.h"

namespace pyview {
namespace {

// The code a stand-in picture id stands for, when it is a tile code.
std::optional<std::string> codeOfPicture(tiles::PictureId id) {
  if (id == 0 || id == tiles::kNone || id > tiles::kTileCount) return std::nullopt;
  return std::string(tiles::kCodes[id - 1]);
}

bool isBack(tiles::PictureId id) { return id != 0 && id == Player::tileTexId.find("back"); }

std::vector<Meld> readMelds(const std::vector<tiles::PictureId>& door) {
  std::vector<Meld> melds;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= door.size(); ++i) {
    if (i < door.size() && door[i] != tiles::kNone) continue;
    if (i > start) {
      Meld meld;
      std::optional<std::string> face;
      std::size_t backs = 0;
      for (std::size_t j = start; j < i; ++j) {
        if (isBack(door[j])) {
          ++backs;
        } else if (auto code = codeOfPicture(door[j])) {
          face = code;
        }
      }
      for (std::size_t j = start; j < i; ++j) {
        auto code = isBack(door[j]) ? face : codeOfPicture(door[j]);
        meld.tiles.push_back(code.value_or("0"));
      }
      const std::size_t size = i - start;
      if (backs > 0) {
        meld.kind = "concealed kong";
      } else if (size == 4) {
        meld.kind = "kong";
      } else if (size == 3 && meld.tiles[0] == meld.tiles[1] && meld.tiles[1] == meld.tiles[2]) {
        meld.kind = "pong";
      } else {
        meld.kind = "chow";
      }
      melds.push_back(std::move(meld));
    }
    start = i + 1;
  }
  return melds;
}

}  // namespace

void prepareThread() {
  thread_local bool filled = false;
  if (!filled) {
    fillStandInPictures();
    filled = true;
  }
}

std::string codeOf(std::size_t kind) { return std::string(tiles::kCodes.at(kind)); }

int kindOf(const std::string& code) {
  for (std::size_t i = 0; i < tiles::kTileCount; ++i) {
    if (tiles::kCodes[i] == code) return static_cast<int>(i);
  }
  return -1;
}

PositionView readPosition(const Subject& subject) {
  PositionView view;
  view.line = subject.lastLineNumber();
  view.hand = subject.currRound + 1;
  view.turn = subject.currTurn;
  view.seatToAct = subject.currSeat;
  view.tilesLeft = subject.remainCount;
  view.record = decodeBig5(subject.lastLineText());
  view.state = stateBlock(subject, true);
  view.table = analysis::readTable(subject);
  for (std::size_t s = 0; s < 4; ++s) {
    if (!subject.players[s]) continue;
    const Player& p = *subject.players[s];
    SeatView& seat = view.seats[s];
    for (const tiles::PictureId id : p.hand) seat.hand.push_back(codeOfPicture(id));
    seat.drawn = codeOfPicture(p.drawTileTexId);
    seat.melds = readMelds(p.door);
    for (const tiles::PictureId id : p.bonus) {
      if (auto code = codeOfPicture(id)) seat.bonus.push_back(*code);
    }
    for (const Player::Discard& d : p.discardTiles) seat.discards.push_back({codeOfPicture(d.texId), d.taken});
    seat.score = p.credit;
    seat.wind = p.wind;
    seat.position = p.position;
  }
  return view;
}

}  // namespace pyview
