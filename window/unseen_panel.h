#pragma once
// View > Unseen Tiles: a dock with the 34 playing tiles, small, in catalogue order (a
// row per suit, the dragons and winds last), each with the number of its copies that a
// seat cannot see: not in its hand or drawn tile, not in a meld on the table (another
// seat's concealed kong shows two faces) and not among the discards nobody claimed.

#include <QDockWidget>
#include <QLabel>
#include <array>

#include "analysis/table_reading.h"
#include "tiles/tiles.h"

class Subject;
class WaitsView;

class UnseenPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit UnseenPanel(QWidget* parent = nullptr);

  // The seat (a seat number) whose view is counted; outside 0 to 3, the seat that the
  // log places at the bottom of the table in the current hand. Counts again at once, on
  // the table of the last refresh.
  void setSeat(int seat);
  int seat() const { return seat_; }
  // Reads the engine's current table and counts on it.
  void refresh(const Subject& subject);

  // The seat counted at the last refresh, and the counts shown, by catalogue index.
  int countedSeat() const { return countedSeat_; }
  const std::array<int, tiles::kPlayingKinds>& counts() const { return counts_; }
  // The label that shows kind `kind`'s count.
  QLabel* countLabel(std::size_t kind) const { return countLabels_.at(kind); }
  // The label that shows kind `kind`'s picture.
  QLabel* pictureLabel(std::size_t kind) const { return pictureLabels_.at(kind); }

 private:
  void count();

  // The table of the last refresh: what the seats held then, and the seat the log
  // places at the bottom. Read at the refresh, before the table's drawing ends the
  // tile just drawn.
  std::array<analysis::SeatTiles, 4> table_{};
  int loggedBottom_ = 0;
  int seat_ = -1;
  int countedSeat_ = -1;
  std::array<int, tiles::kPlayingKinds> counts_{};
  std::array<QLabel*, tiles::kPlayingKinds> countLabels_{};
  std::array<QLabel*, tiles::kPlayingKinds> pictureLabels_{};
  // The pictures' generation the labels show (TilePictures::generation).
  int pictures_ = -1;
  QLabel* caption_ = nullptr;
};

// Brings both analysis views up to the engine's current table (the window's status
// refresh calls it after every step and jump); a view not made is passed over.
void refreshAnalysis(WaitsView* waits, UnseenPanel* unseen, const Subject& subject);
// Turns both views to the seat drawn at the bottom (View > Bottom Seat; -1 as logged);
// with the other hands hidden (View > Hide Other Hands) only that seat's waits show.
void followBottomSeat(WaitsView* waits, UnseenPanel* unseen, int seat, bool othersHidden);
