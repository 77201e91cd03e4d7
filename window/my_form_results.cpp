// The form's docks and the results they show: the hand list, the score chart (made when
// its dock is first shown: Qt Charts is slow to start), Unseen Tiles, Statistics and
// Efficiency beside the table, the timeline below it, and over the table the result
// banner at a hand's end and the standings at the log's end; the audit's and the
// review's marks. They show only the results of the hands the hand list shows.

#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QTimer>
#include <algorithm>

#include "replay/subject.h"
#include "window/audit_marks.h"
#include "window/gl_panel.h"
#include "window/hand_list.h"
#include "window/log_watch.h"
#include "window/marks_host.h"
#include "window/my_form.h"
#include "window/result_banner.h"
#include "window/review_view.h"
#include "window/score_chart.h"
#include "window/standings_panel.h"
#include "window/stats_dock.h"
#include "window/timeline.h"
#include "window/unseen_panel.h"
#include "window/view_options.h"

ScoreChart* MyForm::scoreChart() {
  if (scoreChart_ == nullptr) {
    scoreChart_ = new ScoreChart(chartDock_);
    // Room for the title, both axes with their labels, the legend and a plot between them,
    // however the other docks and the window are sized.
    scoreChart_->setMinimumSize(fromDesign(420), fromDesign(330));
    chartDock_->setWidget(scoreChart_);
    scoreChart_->setEntries(results_);
    connect(scoreChart_, &ScoreChart::handChosen, this, &MyForm::goToHand);
    showResults();
  }
  return scoreChart_;
}

void MyForm::loadResults() {
  results_ = results::readResults(engine().logs);
  if (statsDock_ != nullptr) statsDock_->entriesReplaced();
  timeline_->clear();
  // The hands not indexed yet come in the background; the file is watched for change.
  if (logFeed_ == nullptr) {
    logFeed_ = new LogFeed(this);
    connect(logFeed_, &LogFeed::handsAdded, this, [this] { takeInNewHands(); });
    connect(logFeed_, &LogFeed::caughtUp, this, [this] {
      if (scoreChart_ != nullptr) scoreChart_->addEntries(results_);
      standings_->addEntries(results_);
      showResults();
      showNoHand();
    });
    connect(logFeed_, &LogFeed::changed, this, [this](GameLog::Change change) {
      showFileChange(LogFeed::changeLine(change, engine().fileName()));
    });
  }
  logFeed_->start(engine());
  showNoHand();
  handList_->setEntries(results_);
  // The audit reads the log again in a worker thread; the replay is not touched.
  const MarksHost host{*this, *handList_, *recordStatus_, [this](std::uint64_t line) { return goToLine(line); },
                       options_.useSettings};
  if (auditMarks_ == nullptr) auditMarks_ = new AuditMarks(host);
  // A followed pipe is read by the replay alone: an audit reading it too would take its bytes.
  const bool followedPipe = engine().logs.following() && engine().logs.fileState() == GameLog::FileState{};
  auditMarks_->start(engine().loadProblem().empty() && !followedPipe ? engine().fileName() : std::string());
  // So does the review of decisions.
  if (reviewMarks_ == nullptr) reviewMarks_ = new ReviewMarks(host);
  reviewMarks_->start(engine().loadProblem().empty() && !followedPipe ? engine().fileName() : std::string());
  if (scoreChart_ != nullptr) scoreChart_->setEntries(results_);
  standings_->setEntries(results_);
  standings_->hide();
  resultBanner_->hide();
  showResults();
}

void MyForm::showResults() {
  if (handList_ == nullptr || resultBanner_ == nullptr || standings_ == nullptr) return;
  const HandProgress p = handProgress(engine(), results_, playback_->atEnd());
  handList_->setProgress(p.hand, p.ended);
  updateStatistics();
  if (scoreChart_ != nullptr) {
    scoreChart_->setShown(chartedHands());
    scoreChart_->setCurrentHand(p.hand < static_cast<int>(engine().roundCount) ? p.hand : -1);
  }
  if (p.ended && !playback_->atEnd() && p.hand < static_cast<int>(results_.size())) {
    resultBanner_->showResult(results_[static_cast<std::size_t>(p.hand)]);
  } else {
    resultBanner_->hide();
  }
  // Standings of a game: none without a hand.
  const bool standings = playback_->atEnd() && !results_.empty();
  standings_->setVisible(standings);
  if (standings) {
    placeStandings();
    standings_->raise();
  }
}

void MyForm::updateStatistics() {
  if (statsDock_ == nullptr || handList_ == nullptr) return;
  // The hands listed with their results come first (a step costs the same at any hand).
  const auto shown = static_cast<std::size_t>(chartedHands());
  const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(engine().fileName()))).fileName();
  statsDock_->showLog(results_, shown, name);
}

int MyForm::chartedHands() const {
  // The chart shows the results the hand list shows: the hands passed, and the current
  // one once its end has been read.
  const int hands = static_cast<int>(results_.size()) - (!results_.empty() && results_.back().cutOff ? 1 : 0);
  if (handList_->showAll()) return hands;
  const HandProgress p = handProgress(engine(), results_, playback_->atEnd());
  return std::clamp(p.hand + (p.ended ? 1 : 0), 0, hands);
}

void MyForm::placeStandings() {
  if (standings_ == nullptr) return;
  // As large as its rows and columns, centred on the table.
  standings_->resizeColumnsToContents();
  const int frame = 2 * standings_->frameWidth();
  int width = frame;
  for (int column = 0; column < standings_->columnCount(); ++column) width += standings_->columnWidth(column);
  int height = frame + standings_->horizontalHeader()->sizeHint().height();
  for (int row = 0; row < standings_->rowCount(); ++row) height += standings_->rowHeight(row);
  const QRect table = tableRect();
  const QSize size = QSize(width, height).boundedTo(table.size());
  standings_->setGeometry(QRect(table.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

bool MyForm::exportChart(const QString& path) {
  QString error;
  if (scoreChart()->exportTo(path, error)) return true;
  showNotice(error);
  return false;
}
void MyForm::refreshEfficiency() {
  if (efficiencyDock_ == nullptr) return;
  // With the other hands hidden, only the bottom seat's decisions are shown.
  int seat = -1;
  if (viewOptions_ != nullptr && viewOptions_->view().hideOtherHands) {
    seat = viewOptions_->view().bottomSeat >= 0 ? viewOptions_->view().bottomSeat : engine().seats[0];
  }
  efficiencyDock_->setSeat(seat);
  efficiencyDock_->refresh(engine());
}
