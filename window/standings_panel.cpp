/*
 * Shows the standings in a read-only table whose cells are made once and afterwards only get new
 * text. Entries go through tally_, which sums them by seat and gives back a ranked array;
 * setStandings keeps that array and writes it out in order, so a row is a place in the ranking,
 * not a seat number.
 */
#include "window/standings_panel.h"

#include <QHeaderView>

#include "window/hand_list.h"

StandingsPanel::StandingsPanel(QWidget* parent) : QTableWidget(4, kColumnCount, parent) {
  setObjectName("standingsPanel");
  setHorizontalHeaderLabels({tr("Rank"), tr("Seat"), tr("Score"), tr("Wins"), tr("Self-drawn"), tr("Dealt in")});
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // setStandings writes through item() without a null check, so the cells must exist before the
  // first fill.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < kColumnCount; ++column) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment((column == kSeat ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      setItem(row, column, item);
    }
  }
  // With no entries the scores are equal, so the seats open in seat order, sharing rank 1.
  setEntries({});
}

void StandingsPanel::setEntries(const std::vector<results::Entry>& entries) {
  tally_.setEntries(entries);
  setStandings(tally_.standings());
}

void StandingsPanel::addEntries(const std::vector<results::Entry>& entries) {
  tally_.addEntries(entries);
  setStandings(tally_.standings());
}

void StandingsPanel::setStandings(const std::array<results::Standing, 4>& standings) {
  standings_ = standings;
  for (int row = 0; row < 4; ++row) {
    const results::Standing& s = standings_[row];
    item(row, kRank)->setText(QString::number(s.rank));
    item(row, kSeat)->setText(seatName(s.seat));
    item(row, kScore)->setText(QString::number(s.score));
    item(row, kWins)->setText(QString::number(s.wins));
    item(row, kSelfDrawn)->setText(QString::number(s.selfDrawn));
    item(row, kDealtIn)->setText(QString::number(s.dealtIn));
  }
}
