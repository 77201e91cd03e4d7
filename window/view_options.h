#pragma once
// The window's View entries for how the table is looked at: the cues (Last Discard,
// Seat to Act, Faded Claims, Ready Seats), Bottom Seat and Hide Other Hands. They change
// the picture and where the four seat labels sit, nothing the engine reports.

#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "draw/cue_facts.h"
#include "draw/table_view.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSettings;
class Subject;

class ViewOptions : public QObject {
  Q_OBJECT

 public:
  // Adds the entries to `menu`. `seatLabels` are the labels at the bottom, right, top
  // and left edges; `onChange` runs after an entry changed the view (to lay the labels
  // out again and repaint). Entries are children of `window`, found by object name.
  ViewOptions(QWidget* window, QMenu* menu, const std::array<QLabel*, 4>& seatLabels, std::function<void()> onChange);

  // The view the entries describe.
  TableView view() const;
  // The labels have just been given the texts of table positions 0 to 3: each text goes
  // to the edge at which its position is drawn.
  void seatTextsSet();
  // The table as the view shows it, on the current canvas.
  void drawTable(const Subject& subject);

  void load(const QSettings& settings);
  void save(QSettings& settings) const;

  QAction* lastDiscard() const { return lastDiscard_; }
  QAction* seatToAct() const { return seatToAct_; }
  QAction* fadedClaims() const { return fadedClaims_; }
  QAction* readySeats() const { return readySeats_; }
  QAction* hideOtherHands() const { return hideOtherHands_; }
  // "As logged" (-1) or a seat number 0 to 3.
  QAction* bottomSeat(int seat) const { return bottom_[static_cast<std::size_t>(seat + 1)]; }

 private:
  // Moves the texts kept in `logged_` to the edges the current view draws them at.
  void placeSeatTexts();
  void changed();

  std::array<QLabel*, 4> labels_;
  // The seat labels' texts in table-position order, as the status refresh wrote them.
  std::array<QString, 4> logged_;
  bool haveTexts_ = false;
  std::function<void()> changed_;
  QAction* lastDiscard_ = nullptr;
  QAction* seatToAct_ = nullptr;
  QAction* fadedClaims_ = nullptr;
  QAction* readySeats_ = nullptr;
  QAction* hideOtherHands_ = nullptr;
  QActionGroup* bottomGroup_ = nullptr;
  std::array<QAction*, 5> bottom_{};
  CueTracker tracker_;
};
