/*
 * Fills a table, a totals line and a placement chart from one stats::Sums, taken either from the
 * open log or from a folder run. showLog only notes what to count; refreshLog counts it once the
 * dock is visible and no folder run or folder figures are in the way. runFolder queues the files,
 * startWorkers gives a process to as many as the thread count allows, and workerEnded gathers
 * their output in folderSums_ and tops the pool up until finishFolder shows the result. Both ways
 * meet in showSums, whose copy in shown_ is what the chart and the exports read.
 */
#include "window/stats_dock.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QThread>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The columns of the table, in the order stats::tableCells gives them.
const char* const kHeadings[] = {
    QT_TRANSLATE_NOOP("StatsDock", "Hands"),
    QT_TRANSLATE_NOOP("StatsDock", "Wins"),
    QT_TRANSLATE_NOOP("StatsDock", "Self-drawn"),
    QT_TRANSLATE_NOOP("StatsDock", "Win rate"),
    QT_TRANSLATE_NOOP("StatsDock", "Self-drawn rate"),
    QT_TRANSLATE_NOOP("StatsDock", "Deal-ins"),
    QT_TRANSLATE_NOOP("StatsDock", "Deal-in rate"),
    QT_TRANSLATE_NOOP("StatsDock", "Ready"),
    QT_TRANSLATE_NOOP("StatsDock", "Ready rate"),
    QT_TRANSLATE_NOOP("StatsDock", "Tai per win"),
    QT_TRANSLATE_NOOP("StatsDock", "Score per hand"),
    QT_TRANSLATE_NOOP("StatsDock", "Dealer hands"),
    QT_TRANSLATE_NOOP("StatsDock", "Dealer repeats"),
    QT_TRANSLATE_NOOP("StatsDock", "Games"),
    QT_TRANSLATE_NOOP("StatsDock", "1st"),
    QT_TRANSLATE_NOOP("StatsDock", "2nd"),
    QT_TRANSLATE_NOOP("StatsDock", "3rd"),
    QT_TRANSLATE_NOOP("StatsDock", "4th"),
    QT_TRANSLATE_NOOP("StatsDock", "Average placement"),
    QT_TRANSLATE_NOOP("StatsDock", "First rate"),
};
constexpr int kColumns = static_cast<int>(std::size(kHeadings));

// The program the workers run: this one, as the window is a module of it.
QString defaultProgram() {
  const QString beside = QCoreApplication::applicationDirPath() + "/mahjong-replay";
  return QFileInfo(beside).isExecutable() ? beside : QCoreApplication::applicationFilePath();
}

// Ends a worker at once; nothing it would still tell `dock` is wanted.
void endWorker(QProcess* worker, QObject* dock) {
  // Disconnected first, because waitForFinished can emit finished itself; workerEnded would then
  // change workers_ while the caller is still looping over it.
  worker->disconnect(dock);
  worker->kill();
  worker->waitForFinished(1000);
}

}  // namespace

StatsDock::StatsDock(QWidget* parent) : QDockWidget(tr("Statistics"), parent), program_(defaultProgram()) {
  setObjectName("statisticsDock");
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  source_ = new QLabel(body);
  source_->setObjectName("statsSource");
  totals_ = new QLabel(body);
  totals_->setObjectName("statsTotals");
  totals_->setWordWrap(true);
  table_ = new QTableWidget(4, kColumns, body);
  table_->setObjectName("statsTable");
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QStringList headings;
  for (const char* heading : kHeadings) headings << tr(heading);
  table_->setHorizontalHeaderLabels(headings);
  table_->setVerticalHeaderLabels({"p0", "p1", "p2", "p3"});
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(row, column, item);
    }
  }

  progressRow_ = new QWidget(body);
  auto* progressLayout = new QHBoxLayout(progressRow_);
  progressLayout->setContentsMargins(0, 0, 0, 0);
  progress_ = new QProgressBar(progressRow_);
  progress_->setObjectName("statsProgress");
  cancel_ = new QPushButton(tr("Cancel"), progressRow_);
  cancel_->setObjectName("statsCancel");
  connect(cancel_, &QPushButton::clicked, this, &StatsDock::cancel);
  progressLayout->addWidget(progress_, 1);
  progressLayout->addWidget(cancel_);
  progressRow_->hide();

  auto* buttons = new QHBoxLayout;
  auto* csv = new QPushButton(tr("Export CSV..."), body);
  csv->setObjectName("statsExportCsv");
  connect(csv, &QPushButton::clicked, this, [this] { exportWithDialog(false); });
  auto* json = new QPushButton(tr("Export JSON..."), body);
  json->setObjectName("statsExportJson");
  connect(json, &QPushButton::clicked, this, [this] { exportWithDialog(true); });
  openLog_ = new QPushButton(tr("Open Log"), body);
  openLog_->setObjectName("statsShowOpenLog");
  openLog_->setToolTip(tr("Show the figures of the open log again"));
  connect(openLog_, &QPushButton::clicked, this, &StatsDock::showOpenLog);
  openLog_->hide();
  buttons->addWidget(csv);
  buttons->addWidget(json);
  buttons->addStretch(1);
  buttons->addWidget(openLog_);

  layout->addWidget(source_);
  layout->addWidget(totals_);
  layout->addWidget(table_, 1);
  layout->addWidget(progressRow_);
  layout->addLayout(buttons);
  setWidget(body);
  // Counted when seen: a hidden dock costs nothing while a game is watched.
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible) refreshLog();
  });
  showSums(shown_, tr("No log"));
}

StatsDock::~StatsDock() {
  // The workers are children of the dock. Left to the base class they would be killed only after
  // the dock's members are gone, with their signals still connected to lambdas that use those
  // members.
  for (QProcess* worker : workers_) endWorker(worker, this);
}

void StatsDock::showLog(const std::vector<results::Entry>& entries, std::size_t hands, const QString& name) {
  // Cheap when nothing changed: the window calls it as playback moves.
  const std::uint64_t lastLine = entries.empty() ? 0 : entries.back().lastLine;
  // The vector is compared by address, size and last line, not by content. Entries read again with
  // the same three values look unchanged here, which is why entriesReplaced sets logDirty_.
  if (entries_ == &entries && hands_ == hands && logName_ == name && entryCount_ == entries.size() &&
      lastLine_ == lastLine && !logDirty_) {
    return;
  }
  // Other entries, or more of them (the last may have been read again): counted afresh.
  // Only the number of hands shown changing keeps the count, which then moves by the
  // hands shown or hidden.
  if (entries_ != &entries || entryCount_ != entries.size() || lastLine_ != lastLine) counter_.reset();
  entries_ = &entries;
  entryCount_ = entries.size();
  lastLine_ = lastLine;
  hands_ = hands;
  logName_ = name;
  logDirty_ = true;
  // When hidden, logDirty_ stays set and the visibilityChanged handler does the count later.
  if (isVisible()) refreshLog();
}

void StatsDock::entriesReplaced() {
  // Only marks the count as stale: the entries are not touched here, and the next showLog or
  // refreshLog does the work.
  counter_.reset();
  logDirty_ = true;
}

void StatsDock::refreshLog() {
  // An early return leaves logDirty_ set, so changes that come during a folder run or while its
  // figures are shown are not lost but counted at a later refresh.
  if (!logDirty_ || showsFolder_ || running() || entries_ == nullptr) return;
  logDirty_ = false;
  const stats::Sums& sums = counter_.countTo(*entries_, hands_);
  showSums(sums, logName_.isEmpty() ? tr("No log") : tr("Open log: %1 (the hands the hand list shows)").arg(logName_));
}

void StatsDock::showOpenLog() {
  showsFolder_ = false;
  openLog_->hide();
  // Forced, since the table holds the folder's figures even if the log has not changed.
  // showsFolder_ must be cleared before refreshLog, which otherwise returns at once.
  logDirty_ = true;
  if (entries_ == nullptr) {
    showSums(stats::Sums{}, tr("No log"));
  } else {
    refreshLog();
  }
}

void StatsDock::showSums(const stats::Sums& sums, const QString& source) {
  shown_ = sums;
  source_->setText(source);
  const std::string line = stats::tableLine(sums);
  totals_->setText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  const auto cells = stats::tableCells(sums);
  // Row 0 and column 0 of the cells are skipped, as the table has its own headers: cells[1][1]
  // goes to the table's row 0, column 0, which is p0 under Hands. The size tests keep a smaller
  // grid from being read past its end.
  for (int row = 0; row < 4 && row + 1 < static_cast<int>(cells.size()); ++row) {
    const auto& values = cells[static_cast<std::size_t>(row + 1)];
    for (int column = 0; column < kColumns && column + 1 < static_cast<int>(values.size()); ++column) {
      const std::string& text = values[static_cast<std::size_t>(column + 1)];
      table_->item(row, column)->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
  }
  table_->resizeColumnsToContents();
  if (chart_ != nullptr) showPlacements();
}

bool StatsDock::runFolder(const QString& folder, QString* problem) {
  // Both refusals come before any member is changed, so a run in progress or the figures on show
  // stay as they are.
  if (running()) {
    if (problem != nullptr) *problem = tr("A folder is being read already.");
    return false;
  }
  // As the headless modes take a folder: its *.csv files, not its subfolders' nor those
  // whose names start with '.'.
  const QFileInfoList found = QDir(folder).entryInfoList({"*.csv"}, QDir::Files | QDir::Readable, QDir::Name);
  QStringList files;
  for (const QFileInfo& info : found) files << info.filePath();
  if (files.isEmpty()) {
    if (problem != nullptr) *problem = tr("%1 holds no game log (*.csv).").arg(QDir::toNativeSeparators(folder));
    return false;
  }
  folder_ = folder;
  files_ = files;
  next_ = done_ = failed_ = 0;
  firstProblem_.clear();
  folderSums_ = stats::Sums{};
  progress_->setRange(0, static_cast<int>(files_.size()));
  progress_->setValue(0);
  progress_->setFormat(tr("%v of %m logs"));
  progressRow_->show();
  source_->setText(tr("Reading %1...").arg(QDir::toNativeSeparators(folder)));
  startWorkers();
  return true;
}

void StatsDock::startWorkers() {
  const int most = std::max(1, QThread::idealThreadCount());
  // With 8 threads and 20 files, the first call starts files 0 to 7 and leaves next_ at 8; after
  // that a worker's end makes room for the next file, until next_ reaches 20. The signals arrive
  // in the dock's own thread, so the counters need no lock.
  while (workers_.size() < most && next_ < files_.size()) {
    const QString file = files_[next_++];
    auto* worker = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MAHJONG_REPLAY_WORKER", "1");  // one file, never workers of its own
    worker->setProcessEnvironment(environment);
    // Listed before start(), which may report a failure before it returns: workerEnded ignores a
    // worker that is not in the list, and the file would never be counted as done.
    workers_.push_back(worker);
    connect(worker, &QProcess::finished, this, [this, worker, file] { workerEnded(worker, file); });
    connect(worker, &QProcess::errorOccurred, this, [this, worker, file](QProcess::ProcessError error) {
      // QProcess emits no finished for a program that did not start, so that case is reported from
      // here. A crash does emit finished and is left to that connection.
      if (error == QProcess::FailedToStart) workerEnded(worker, file);
    });
    worker->start(program_, {"--stats", "--format", "partial", "--", file});
  }
}

void StatsDock::workerEnded(QProcess* worker, const QString& file) {
  // Lets a worker count once only; a second report would raise done_ twice and end the run with
  // files still open.
  if (!workers_.contains(worker)) return;
  workers_.removeOne(worker);
  bool counted = false;
  // The error test is needed besides the exit code: a process that never started still has the
  // initial values, a normal exit with code 0.
  if (worker->exitStatus() == QProcess::NormalExit && worker->exitCode() == 0 && worker->error() != QProcess::FailedToStart) {
    const QByteArray out = worker->readAllStandardOutput();
    std::string problem;
    counted = stats::readPartial(std::string_view(out.constData(), static_cast<std::size_t>(out.size())), folderSums_,
                                 problem);
  }
  if (!counted) {
    ++failed_;
    if (firstProblem_.isEmpty()) {
      // Keeps the last line of what the worker wrote to its error output, or the file's path if it
      // wrote nothing. Trimming comes first, so that "a\nb\n" gives "b" and not the empty piece
      // after the final newline.
      const QString err = QString::fromUtf8(worker->readAllStandardError()).trimmed();
      firstProblem_ = err.isEmpty() ? QDir::toNativeSeparators(file) : err.section('\n', -1);
    }
  }
  // Not deleted directly, because this runs inside a signal of the worker itself.
  worker->deleteLater();
  ++done_;
  progress_->setValue(done_);
  if (done_ == files_.size()) {
    finishFolder(false);
  } else {
    startWorkers();
  }
}

void StatsDock::cancel() {
  if (!running()) return;
  for (QProcess* worker : workers_) {
    endWorker(worker, this);
    worker->deleteLater();
  }
  workers_.clear();
  finishFolder(true);
}

void StatsDock::finishFolder(bool cancelled) {
  progressRow_->hide();
  // Makes running() false before folderFinished is emitted, so a receiver may start another run at
  // once, and refreshLog is no longer held back by this one.
  files_.clear();
  // A cancelled run drops its partial sums: the table, chart and showsFolder_ stay as before the
  // run, and only the source line changes.
  if (cancelled) {
    source_->setText(tr("Reading %1 was cancelled.").arg(QDir::toNativeSeparators(folder_)));
    emit folderFinished(true);
    return;
  }
  showsFolder_ = true;
  openLog_->show();
  if (chart_ == nullptr) {
    // Qt Charts is slow to start: made for the first folder, not with the window.
    chart_ = new QChartView(new QChart, widget());
    chart_->setObjectName("statsPlacementChart");
    chart_->setMinimumHeight(180);
    chart_->setRenderHint(QPainter::Antialiasing);
    // Index 3 is the place after the source line, the totals and the table, just above the
    // progress row. It depends on the order in which the constructor adds them.
    static_cast<QVBoxLayout*>(widget()->layout())->insertWidget(3, chart_, 1);
  }
  QString source = tr("Folder: %1").arg(QDir::toNativeSeparators(folder_));
  if (failed_ > 0) source += " " + tr("(logs that could not be read: %1; the first: %2)").arg(failed_).arg(firstProblem_);
  showSums(folderSums_, source);
  emit folderFinished(false);
}

void StatsDock::showPlacements() {
  QChart* chart = chart_->chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    // removeAllSeries deletes the series, but removeAxis passes the axis back to the caller, so it
    // must be deleted here or each redraw would leak two.
    chart->removeAxis(axis);
    delete axis;
  }
  auto* series = new QBarSeries;
  const char* const places[] = {QT_TR_NOOP("1st"), QT_TR_NOOP("2nd"), QT_TR_NOOP("3rd"), QT_TR_NOOP("4th")};
  std::uint64_t most = 0;
  for (std::size_t place = 0; place < 4; ++place) {
    // One bar set per place with one value per seat, so the chart groups the bars by seat: p0's
    // four placements stand side by side.
    auto* set = new QBarSet(tr(places[place]));
    for (std::size_t seat = 0; seat < 4; ++seat) {
      const std::uint64_t count = shown_.seats[seat].placements[place];
      *set << static_cast<qreal>(count);
      most = std::max(most, count);
    }
    series->append(set);
  }
  chart->addSeries(series);
  auto* seats = new QBarCategoryAxis;
  seats->append({"p0", "p1", "p2", "p3"});
  chart->addAxis(seats, Qt::AlignBottom);
  // An axis can be attached to a series only after both are in the chart, hence addSeries and
  // addAxis first.
  series->attachAxis(seats);
  auto* games = new QValueAxis;
  // The floor of 1 keeps the axis from spanning 0 to 0 when no placement has been counted.
  games->setRange(0, static_cast<qreal>(std::max<std::uint64_t>(most, 1)));
  games->setLabelFormat("%d");
  chart->addAxis(games, Qt::AlignLeft);
  series->attachAxis(games);
  chart->setTitle(tr("Placements by seat"));
  chart->legend()->setAlignment(Qt::AlignBottom);
}

bool StatsDock::exportTo(const QString& path, bool json, QString& error) const {
  std::string text = json ? stats::json(shown_) + "\n" : stats::tsv(shown_);
  if (!json) std::replace(text.begin(), text.end(), '\t', ',');  // no field holds a comma
  // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure at any of
  // the three steps leaves a file already at the path as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.commit()) {
    error = tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
  }
  return true;
}

void StatsDock::exportWithDialog(bool json) {
  const QString filter = json ? tr("JSON (*.json)") : tr("CSV (*.csv)");
  QString path = QFileDialog::getSaveFileName(this, tr("Export the statistics"),
                                              QDir::currentPath() + (json ? "/statistics.json" : "/statistics.csv"),
                                              filter, nullptr, QFileDialog::DontUseNativeDialog);
  if (path.isEmpty()) return;
  // A bare "june" becomes "june.csv" or "june.json"; a name that has a suffix is kept, and the
  // format still follows the button pressed.
  if (QFileInfo(path).suffix().isEmpty()) path += json ? ".json" : ".csv";
  QString error;
  if (!exportTo(path, json, error)) source_->setText(error);
}
