#include "app/score_chart.h"

#include <QChart>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/hand_list.h"

namespace {

// The size a chart that was never laid out is exported at.
const QSize kDefaultExportSize(800, 500);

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
  connect(chart, &QChart::plotAreaChanged, this, [this] { fitHandTicks(); });
  setEntries({});
}

void ScoreChart::setEntries(const std::vector<results::Entry>& entries) {
  std::array<QList<QPointF>, 4> points;
  std::array<std::int32_t, 4> scores{0, 0, 0, 0};
  low_ = 0;
  high_ = 0;
  hands_ = 0;
  for (const results::Entry& entry : entries) {
    if (entry.cutOff) continue;
    ++hands_;
    if (entry.scores) scores = *entry.scores;
    for (int seat = 0; seat < 4; ++seat) {
      points[seat].append(QPointF(hands_, scores[seat]));
      low_ = std::min<double>(low_, scores[seat]);
      high_ = std::max<double>(high_, scores[seat]);
    }
  }
  for (int seat = 0; seat < 4; ++seat) seats_[seat]->replace(points[seat]);
  // Some room above and below the lines, and half a hand at each end.
  const double pad = std::max(1.0, (high_ - low_) * 0.08);
  low_ -= pad;
  high_ += pad;
  QValueAxis* x = axis(chart(), Qt::Horizontal);
  x->setRange(0.5, std::max(1, hands_) + 0.5);
  x->setTickType(QValueAxis::TicksDynamic);
  x->setTickAnchor(1);
  fitHandTicks();
  QValueAxis* y = axis(chart(), Qt::Vertical);
  y->setRange(low_, high_);
  y->applyNiceNumbers();
  low_ = y->min();
  high_ = y->max();
  if (currentHand_ >= hands_) currentHand_ = -1;
  updateMarker();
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
  int interval = 1;
  for (int scale = 1; hands_ / interval + 1 > fit; scale *= 10) {
    for (int step : {1, 2, 5}) {
      interval = step * scale;
      if (hands_ / interval + 1 <= fit) break;
    }
  }
  if (x->tickInterval() != interval) x->setTickInterval(interval);
}

void ScoreChart::setCurrentHand(int handIndex0) {
  currentHand_ = handIndex0 >= 0 && handIndex0 < hands_ ? handIndex0 : -1;
  updateMarker();
}

void ScoreChart::updateMarker() {
  QList<QPointF> line;
  if (currentHand_ >= 0) line = {QPointF(currentHand_ + 1, low_), QPointF(currentHand_ + 1, high_)};
  marker_->replace(line);
}

void ScoreChart::mousePressEvent(QMouseEvent* event) {
  const QPointF scenePoint = mapToScene(event->position().toPoint());
  const QPointF chartPoint = chart()->mapFromScene(scenePoint);
  if (event->button() == Qt::LeftButton && hands_ > 0 && chart()->plotArea().contains(chartPoint)) {
    const double x = chart()->mapToValue(chartPoint, seats_[0]).x();
    const int hand = std::clamp(static_cast<int>(std::lround(x)), 1, hands_);
    emit handChosen(hand - 1);
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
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
