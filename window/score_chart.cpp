#include "window/score_chart.h"

#include <QApplication>
#include <QChart>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QWheelEvent>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "window/hand_list.h"

namespace {

// The size a chart that was never laid out is exported at.
const QSize kDefaultExportSize(800, 500);
// The score axis's ticks a fit starts from (the axis's own default).
constexpr int kScoreTicks = 5;

QValueAxis* axis(QChart* chart, Qt::Orientation orientation) {
  const auto axes = chart->axes(orientation);
  return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

}  // namespace

// The view is made with its chart: a view made without one makes a chart of its own,
// which setChart would let go of without deleting it.
ScoreChart::ScoreChart(QWidget* parent) : QChartView(new QChart, parent) {
  setObjectName("scoreChart");
  setRenderHint(QPainter::Antialiasing);
  QChart* chart = this->chart();
  chart->setTitle(tr("Scores after each hand"));
  chart->legend()->setAlignment(Qt::AlignBottom);
  auto* x = new QValueAxis;
  x->setTitleText(tr("Hand"));
  x->setLabelFormat("%d");
  auto* y = new QValueAxis;
  y->setTitleText(tr("Score"));
  y->setLabelFormat("%d");
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (int seat = 0; seat < 4; ++seat) {
    seats_[seat] = new QLineSeries(chart);
    seats_[seat]->setName(seatName(seat));
    seats_[seat]->setPointsVisible(true);
    chart->addSeries(seats_[seat]);
    seats_[seat]->attachAxis(x);
    seats_[seat]->attachAxis(y);
  }
  marker_ = new QLineSeries(chart);
  marker_->setName(tr("current hand"));
  QPen pen(Qt::gray);
  pen.setStyle(Qt::DashLine);
  pen.setWidth(2);
  marker_->setPen(pen);
  chart->addSeries(marker_);
  marker_->attachAxis(x);
  marker_->attachAxis(y);
  // The marker is no seat: it stays out of the legend. It is never hidden (that would
  // bring its legend entry back); without a current hand it has no points.
  for (QLegendMarker* legend : chart->legend()->markers(marker_)) legend->setVisible(false);
  // The hand labels that fit change with the chart's width.
  connect(chart, &QChart::plotAreaChanged, this, [this] {
    fitHandTicks();
    fillSeries();
  });
  setEntries({});
}

void ScoreChart::setEntries(const std::vector<results::Entry>& entries) {
  for (auto& seat : points_) seat.clear();
  thinned_.first = -1;
  lowUpTo_.assign(1, 0.0);
  highUpTo_.assign(1, 0.0);
  taken_ = 0;
  scores_ = {0, 0, 0, 0};
  takeEntries(entries);
}

void ScoreChart::addEntries(const std::vector<results::Entry>& entries) {
  if (entries.size() < taken_) {
    setEntries(entries);
    return;
  }
  takeEntries(entries);
}

void ScoreChart::takeEntries(const std::vector<results::Entry>& entries) {
  const int before = hands_;
  for (; taken_ < entries.size(); ++taken_) {
    const results::Entry& entry = entries[taken_];
    if (entry.cutOff) continue;
    if (entry.scores) scores_ = *entry.scores;
    const int hand = static_cast<int>(lowUpTo_.size());
    double low = lowUpTo_.back();
    double high = highUpTo_.back();
    for (int seat = 0; seat < 4; ++seat) {
      points_[seat].append(QPointF(hand, scores_[seat]));
      low = std::min<double>(low, scores_[seat]);
      high = std::max<double>(high, scores_[seat]);
    }
    lowUpTo_.push_back(low);
    highUpTo_.push_back(high);
  }
  hands_ = static_cast<int>(lowUpTo_.size()) - 1;
  // A zoom stays while the log grows (followed, or indexed in slices).
  const bool zoomed = before > 0 && viewHigh_ - viewLow_ < before - 1e-9;
  if (!zoomed) {
    viewLow_ = 0.5;
    viewHigh_ = std::max(1, hands_) + 0.5;
  }
  // Without a hand there is nothing to chart: no axes of zeros, no legend.
  for (QAbstractAxis* shownAxis : chart()->axes()) shownAxis->setVisible(hands_ > 0);
  chart()->legend()->setVisible(hands_ > 0);
  QValueAxis* x = axis(chart(), Qt::Horizontal);
  x->setTickType(QValueAxis::TicksDynamic);
  x->setTickAnchor(1);
  shown_ = -1;
  setShown(hands_);
  if (currentHand_ >= hands_) currentHand_ = -1;
  updateMarker();
}

void ScoreChart::setShown(int hands) {
  hands = std::clamp(hands, 0, hands_);
  if (hands == shown_) return;
  shown_ = hands;
  fitAxes();
}

void ScoreChart::fillSeries() {
  // The lines get the points in view only, and at most about two for each pixel of the
  // plot's width (the lowest and the highest of the hands a pixel spans), so that a
  // change costs the same on a log of 20 hands and of 30,000.
  const int first = std::max(1, static_cast<int>(std::floor(viewLow_)));
  const int last = std::min(shown_, static_cast<int>(std::ceil(viewHigh_)));
  const double width = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : kDefaultExportSize.width() * 0.8;
  const int count = std::max(0, last - first + 1);
  const int perBucket = std::max(1, static_cast<int>(std::ceil(count / std::max(1.0, width))));
  // The buckets wholly within the hands read both before and now are kept.
  std::size_t kept = 0;
  if (thinned_.first == first && thinned_.perBucket == perBucket) {
    const int common = std::min(thinned_.last, last);
    kept = std::min(thinned_.bucketStarts[0].size(),
                    static_cast<std::size_t>(std::max(0, common - first + 1) / perBucket));
  }
  thinned_.first = first;
  thinned_.perBucket = perBucket;
  thinned_.last = last;
  for (int seat = 0; seat < 4; ++seat) {
    const QList<QPointF>& all = points_[seat];
    QList<QPointF>& line = thinned_.lines[seat];
    std::vector<qsizetype>& starts = thinned_.bucketStarts[seat];
    line.resize(kept < starts.size() ? starts[kept] : line.size());
    starts.resize(kept);
    for (int start = first + static_cast<int>(kept) * perBucket; start <= last; start += perBucket) {
      const int end = std::min(last, start + perBucket - 1);
      starts.push_back(line.size());
      int low = start;
      int high = start;
      for (int h = start + 1; h <= end; ++h) {
        if (all[h - 1].y() < all[low - 1].y()) low = h;
        if (all[h - 1].y() > all[high - 1].y()) high = h;
      }
      line.append(all[std::min(low, high) - 1]);
      if (low != high) line.append(all[std::max(low, high) - 1]);
    }
    if (line != seats_[seat]->points()) seats_[seat]->replace(line);
    // Points are marked while each has room of its own.
    const bool marks = count <= width / 8;
    if (seats_[seat]->pointsVisible() != marks) seats_[seat]->setPointsVisible(marks);
  }
}

void ScoreChart::fitAxes() {
  // Some room above and below the lines shown.
  const double lowest = lowUpTo_[static_cast<std::size_t>(shown_)];
  const double highest = highUpTo_[static_cast<std::size_t>(shown_)];
  // Laid out again only when the scores shown reach further (the chart's costliest change).
  if (lowest != rangeFor_.first || highest != rangeFor_.second) {
    rangeFor_ = {lowest, highest};
    const double pad = std::max(1.0, (highest - lowest) * 0.08);
    QValueAxis* y = axis(chart(), Qt::Vertical);
    // Nice numbers start from the tick count they are given and leave another one: it is
    // reset each time, so that the same scores give the same axis whatever was shown before.
    y->setTickCount(kScoreTicks);
    y->setRange(lowest - pad, highest + pad);
    y->applyNiceNumbers();
    low_ = y->min();
    high_ = y->max();
  }
  QValueAxis* x = axis(chart(), Qt::Horizontal);
  x->setRange(viewLow_, viewHigh_);
  fitHandTicks();
  fillSeries();
  updateMarker();
}

void ScoreChart::zoomHands(double factor, double centre) {
  if (hands_ <= 0 || factor <= 0) return;
  const double full = hands_;
  // At least two hands in view; never more than every hand.
  const double span = std::clamp((viewHigh_ - viewLow_) / factor, std::min(2.0, full), full);
  const double share = viewHigh_ > viewLow_ ? (centre - viewLow_) / (viewHigh_ - viewLow_) : 0.5;
  viewLow_ = centre - share * span;
  viewHigh_ = viewLow_ + span;
  panHands(0);
}

void ScoreChart::panHands(double hands) {
  const double span = viewHigh_ - viewLow_;
  viewLow_ = std::clamp(viewLow_ + hands, 0.5, std::max(0.5, hands_ + 0.5 - span));
  viewHigh_ = viewLow_ + span;
  fitAxes();
}

void ScoreChart::resetZoom() {
  viewLow_ = 0.5;
  viewHigh_ = std::max(1, hands_) + 0.5;
  fitAxes();
}

int ScoreChart::handTickInterval() const {
  const QValueAxis* x = axis(chart(), Qt::Horizontal);
  return x ? static_cast<int>(x->tickInterval()) : 1;
}

void ScoreChart::fitHandTicks() {
  // A label every 1, 2, 5, 10, 20, ... hands: as many as fit side by side in the plot's
  // width, each with room for the widest hand number and a gap, so that none is cut.
  QValueAxis* x = axis(chart(), Qt::Horizontal);
  if (x == nullptr) return;
  const QFontMetricsF metrics(x->labelsFont());
  const double room = metrics.horizontalAdvance(QString::number(std::max(1, hands_))) + metrics.horizontalAdvance("00");
  const double width = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : kDefaultExportSize.width() * 0.8;
  const int fit = std::max(1, static_cast<int>(width / room));
  const int inView = std::max(1, static_cast<int>(std::ceil(viewHigh_ - viewLow_)));
  int interval = 1;
  for (int scale = 1; inView / interval + 1 > fit; scale *= 10) {
    for (int step : {1, 2, 5}) {
      interval = step * scale;
      if (inView / interval + 1 <= fit) break;
    }
  }
  if (x->tickInterval() != interval) x->setTickInterval(interval);
}

void ScoreChart::setCurrentHand(int handIndex0) {
  const int hand = handIndex0 >= 0 && handIndex0 < hands_ ? handIndex0 : -1;
  if (hand == currentHand_ && marker_->count() == (hand >= 0 ? 2 : 0)) return;
  currentHand_ = hand;
  updateMarker();
}

void ScoreChart::updateMarker() {
  QList<QPointF> line;
  if (currentHand_ >= 0) line = {QPointF(currentHand_ + 1, low_), QPointF(currentHand_ + 1, high_)};
  if (line != marker_->points()) marker_->replace(line);
}

bool ScoreChart::handAt(QPointF viewPoint, double& hand) const {
  const QPointF chartPoint = chart()->mapFromScene(mapToScene(viewPoint.toPoint()));
  if (!chart()->plotArea().contains(chartPoint)) return false;
  hand = chart()->mapToValue(chartPoint, seats_[0]).x();
  return true;
}

void ScoreChart::mousePressEvent(QMouseEvent* event) {
  double hand = 0;
  if (event->button() == Qt::LeftButton && hands_ > 0 && handAt(event->position(), hand)) {
    pressed_ = true;
    dragged_ = false;
    pressAt_ = lastAt_ = event->position();
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

void ScoreChart::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) {
    QChartView::mouseMoveEvent(event);
    return;
  }
  if (!dragged_ && (event->position() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
  dragged_ = true;
  const double plotWidth = chart()->plotArea().width();
  if (plotWidth > 0) panHands(-(event->position().x() - lastAt_.x()) * (viewHigh_ - viewLow_) / plotWidth);
  lastAt_ = event->position();
  event->accept();
}

void ScoreChart::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) {
    QChartView::mouseReleaseEvent(event);
    return;
  }
  pressed_ = false;
  double hand = 0;
  // A click, not a drag, on a hand chooses it.
  if (!dragged_ && handAt(pressAt_, hand)) {
    emit handChosen(std::clamp(static_cast<int>(std::lround(hand)), 1, hands_) - 1);
  }
  event->accept();
}

void ScoreChart::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    resetZoom();
    event->accept();
    return;
  }
  QChartView::mouseDoubleClickEvent(event);
}

void ScoreChart::wheelEvent(QWheelEvent* event) {
  double hand = 0;
  const int delta = event->angleDelta().y();
  if (hands_ <= 0 || delta == 0 || !handAt(event->position(), hand)) {
    QChartView::wheelEvent(event);
    return;
  }
  zoomHands(std::pow(1.25, delta / 120.0), hand);
  event->accept();
}

bool ScoreChart::exportTo(const QString& path, QString& error) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != "png" && suffix != "svg") {
    error = tr("%1: the chart is written as PNG or SVG; name a file ending in .png or .svg").arg(path);
    return false;
  }
  // A chart never shown has not been laid out yet.
  QSize size = chart()->size().toSize();
  if (!isVisible() || size.width() < 100 || size.height() < 100) {
    size = isVisible() ? size.expandedTo(QSize(100, 100)) : kDefaultExportSize;
    chart()->resize(size);
  }
  const QRectF source = chart()->sceneBoundingRect();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    error = path + ": " + file.errorString();
    return false;
  }
  if (suffix == "png") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene()->render(&painter, QRectF(QPointF(), size), source);
    painter.end();
    if (!image.save(&file, "PNG")) {
      file.cancelWriting();
      error = tr("%1: the picture could not be written").arg(path);
      return false;
    }
  } else {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(), size));
    svg.setTitle(tr("Scores after each hand"));
    QPainter painter;
    if (!painter.begin(&svg)) {
      file.cancelWriting();
      error = tr("%1: the picture could not be written").arg(path);
      return false;
    }
    scene()->render(&painter, QRectF(QPointF(), size), source);
    painter.end();
  }
  if (!file.commit()) {
    error = path + ": " + file.errorString();
    return false;
  }
  return true;
}
