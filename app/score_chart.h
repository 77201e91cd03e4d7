#pragma once
// The running-score chart: the four seats' scores after every hand (a hand without a
// score record keeps the scores before it), a marker at the current hand, a click on a
// hand to jump there, and export as PNG or SVG.

#include <QChartView>
#include <QString>
#include <array>
#include <vector>

#include "results/results.h"

class QLineSeries;

class ScoreChart : public QChartView {
  Q_OBJECT

 public:
  explicit ScoreChart(QWidget* parent = nullptr);

  // The entries of the log shown (results::readResults); the cut-off entry is no hand
  // and gets no point. Hand n (from 1) is at x = n.
  void setEntries(const std::vector<results::Entry>& entries);
  // Moves the marker to hand `handIndex0` (0-based); -1 hides it.
  void setCurrentHand(int handIndex0);
  int currentHand() const { return currentHand_; }
  // The number of hands charted.
  int handCount() const { return hands_; }
  // Hands between two labels of the hand axis (1, 2, 5, 10, ...).
  int handTickInterval() const;

  // Seat `seat`'s line, and the marker's.
  QLineSeries* seatSeries(int seat) const { return seats_[seat]; }
  QLineSeries* markerSeries() const { return marker_; }

  // Writes the chart to `path`, as PNG or SVG by its extension. A file there is replaced
  // only by a whole picture. False with `error` set (naming the file) on failure.
  bool exportTo(const QString& path, QString& error);

 signals:
  // A click in the plot area, on the hand nearest to it.
  void handChosen(int handIndex0);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void updateMarker();
  // The hand axis's labels, as many as fit in the plot's width.
  void fitHandTicks();

  std::array<QLineSeries*, 4> seats_{};
  QLineSeries* marker_ = nullptr;
  int hands_ = 0;
  int currentHand_ = -1;
  double low_ = 0;
  double high_ = 1;
};
