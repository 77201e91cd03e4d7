#pragma once
// The running-score chart: the four seats' scores after every hand (a hand without a
// score record keeps the scores before it), a marker at the current hand, a click on a
// hand to jump there, and export as PNG or SVG. It shows the results of as many hands
// as it is told (the window: those the hand list shows), so that none is given away.
// The wheel zooms the hand axis around the pointer, a drag pans it, a double-click
// shows every hand again.

#include <QChartView>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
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
  // The same entries grown at their end (results::readMoreResults): only the entries
  // after those taken before are read, so a hand's end costs the same at any hand. The
  // chart then is as setEntries(entries) makes it, but a zoom stays. Fewer entries than
  // taken before are another log's: read whole.
  void addEntries(const std::vector<results::Entry>& entries);
  // Shows the points of the first `hands` hands only (all of them after setEntries).
  // Showing one hand more or fewer costs the same at any hand.
  void setShown(int hands);
  int shownCount() const { return shown_; }
  // The hands the axis spans now, from 1; zoomed in, fewer than every hand.
  double viewLow() const { return viewLow_; }
  double viewHigh() const { return viewHigh_; }
  // Zooms the hand axis by `factor` (> 1 in) around hand `centre`; pans it by `hands`;
  // shows every hand again.
  void zoomHands(double factor, double centre);
  void panHands(double hands);
  void resetZoom();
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
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void updateMarker();
  // Appends the points of entries[taken_...], then fits the view to the hands now held.
  void takeEntries(const std::vector<results::Entry>& entries);
  // The score axis over the points shown, the hand axis over the hands in view.
  void fitAxes();
  // The lines' points: those of the hands shown and in view, thinned to the plot's width.
  // The buckets of hands a pixel spans stay as they were while the first hand in view
  // and the hands a bucket holds stay: showing a hand more or fewer reads only the
  // buckets at the end, so a hand's end costs the same at any hand.
  void fillSeries();
  // The hand under a point of the view, and whether it is in the plot area.
  bool handAt(QPointF viewPoint, double& hand) const;
  // The hand axis's labels, as many as fit in the plot's width.
  void fitHandTicks();

  std::array<QLineSeries*, 4> seats_{};
  QLineSeries* marker_ = nullptr;
  int hands_ = 0;
  int shown_ = 0;
  int currentHand_ = -1;
  double low_ = 0;
  double high_ = 1;
  // The lowest and highest score the score axis was last fitted to.
  std::pair<double, double> rangeFor_{1, -1};
  double viewLow_ = 0.5;
  double viewHigh_ = 1.5;
  // Every hand's point, and the lowest and highest score among the first n hands.
  std::array<QList<QPointF>, 4> points_;
  // The thinned lines as fillSeries last made them: the first hand in view, the hands
  // a bucket holds, the last hand read, and for each seat its points with the index of
  // each bucket's first point. first < 0: none made since the points last changed.
  struct Thinned {
    int first = -1;
    int perBucket = 0;
    int last = 0;
    std::array<QList<QPointF>, 4> lines;
    std::array<std::vector<qsizetype>, 4> bucketStarts;
  };
  Thinned thinned_;
  // The entries read so far, and the scores after the last of them.
  std::size_t taken_ = 0;
  std::array<std::int32_t, 4> scores_{0, 0, 0, 0};
  std::vector<double> lowUpTo_;
  std::vector<double> highUpTo_;
  // A press in the plot area: where it was, and whether it has become a drag.
  bool pressed_ = false;
  bool dragged_ = false;
  QPointF pressAt_;
  QPointF lastAt_;
};
