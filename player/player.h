#pragma once
// One seat at the table as far as the replay has gone. A display model: it keeps
// picture ids, never checks the rules, and cannot give back the codes it was handed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tiles/text.h"
#include "tiles/tiles.h"

class Player {
 public:
  using PictureId = tiles::PictureId;
  static constexpr PictureId kNone = tiles::kNone;

  struct Discard {
    PictureId texId;
    bool taken;
  };
  // Where the latest discard at the whole table lies: a seat and an index in its pile.
  struct DiscardRef {
    Player* owner = nullptr;
    std::size_t index = 0;
  };

  // Class-wide: the tile catalogue, the picture catalogue, the latest discard.
  static constexpr const std::array<std::string_view, tiles::kTileCount>& tiles = tiles::kCodes;
  static tiles::PictureCatalogue tileTexId;
  static DiscardRef currTileTexId;

  Player() = default;
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Sets the seat up for a new hand: clear, then the hand text and the bonus list.
  void init(std::string_view handText, std::string_view bonusText);
  // Empties the hand, melds, bonus tiles, discards, seen lists and one-shot slots;
  // keeps position, wind and scores. Forgets the latest discard at the table.
  void clear();
  void setHand(std::string_view handText);
  void drawTile(std::string_view code);
  void discardTile(std::string_view code);
  // Applies an action word (whole-field byte equality); unknown words change nothing.
  void setState(std::string_view word, std::string_view code);
  // Adds the melds that are new since the seat's previous record. Returns a message for
  // each new entry that names no meld (not a number, or outside the catalogue or the
  // chow codes); such an entry adds nothing.
  std::vector<std::string> setDoor(std::string_view chows, std::string_view pongs,
                                   std::string_view kongs, std::string_view concealedKongs);
  void setBonus(std::string_view bonusText);
  static text::Fields split(std::string_view text) { return text::splitWords(text); }
  std::int32_t getBonusCnt() const { return static_cast<std::int32_t>(bonus.size()); }
  bool isReversed() const { return position == 2; }

  // Loads the 52 pictures as textures, once; needs a current OpenGL context.
  static void initTexture();
  // Draws the seat on the current canvas and consumes its one-shot pictures.
  void update();
  void renderHand();
  void renderTile(const PictureId& id);
  void renderDoor();
  void renderAction();
  void renderDiscardTiles();

  std::int32_t position = 0;
  std::int32_t wind = 0;
  std::int32_t credit = 0;
  // Wider than the score so that a change between two extreme scores cannot wrap.
  std::int64_t creditDelta = 0;
  PictureId drawTileTexId = kNone;
  PictureId actionTexId = kNone;
  std::vector<PictureId> hand;
  std::vector<PictureId> door;
  std::vector<PictureId> bonus;
  std::vector<Discard> discardTiles;
  std::vector<std::string> seenChows;
  std::vector<std::string> seenPongs;
  std::vector<std::string> seenKongs;
  std::vector<std::string> seenConcealedKongs;

 private:
  // The four meld lists as the seat's previous record wrote them: an unchanged list
  // holds nothing new, which saves reading it again.
  std::array<std::string, 4> meldTexts_;

  void markLatestDiscardTaken();
  void mergeAddedKong();
};
