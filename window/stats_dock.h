#pragma once
// The Statistics dock (View > Statistics): each seat's figures, as --stats gives them,
// for the open log, counting only the hands the hand list shows with their results, or
// for every log of a folder (File > Statistics of a Folder...), read by worker processes
// of the program in the background with a progress bar and Cancel, with a chart of the
// placements. Export as CSV or JSON.

#include <QDockWidget>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "results/results.h"
#include "stats/stats.h"

class QChartView;
class QLabel;
class QProcess;
class QProgressBar;
class QPushButton;
class QTableWidget;

class StatsDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit StatsDock(QWidget* parent = nullptr);
  ~StatsDock() override;

  // The open log's results and how many of its hands the hand list shows with their
  // results; `name` is the log's file name. Counted again only when the dock is seen and
  // something changed. `entries` must outlive the dock (the window's own).
  void showLog(const std::vector<results::Entry>& entries, std::size_t hands, const QString& name);
  // The window's entries were read afresh (another log, or the same one again): what
  // was counted of them is no longer theirs.
  void entriesReplaced();

  // Reads every *.csv file of `folder` in the background; false, with `problem`, when it
  // holds none or a run is going on already.
  bool runFolder(const QString& folder, QString* problem = nullptr);
  void cancel();
  bool running() const { return !files_.isEmpty() && done_ < files_.size(); }
  // Back to the open log after a folder's figures.
  void showOpenLog();

  bool showsFolder() const { return showsFolder_; }
  const stats::Sums& shownSums() const { return shown_; }
  // Files of the last folder run that could not be read.
  int failedFiles() const { return failed_; }

  // Writes the figures shown as CSV (a header and a row per seat, as --stats --format tsv
  // with commas) or JSON (as --stats --format json); false, with `error`, when it cannot.
  bool exportTo(const QString& path, bool json, QString& error) const;

  QTableWidget* table() const { return table_; }
  QProgressBar* progress() const { return progress_; }
  QChartView* placementChart() const { return chart_; }

 signals:
  // A folder run ended: its figures are shown, or it was cancelled.
  void folderFinished(bool cancelled);

 private:
  void showSums(const stats::Sums& sums, const QString& source);
  void refreshLog();
  void startWorkers();
  void workerEnded(QProcess* worker, const QString& file);
  void finishFolder(bool cancelled);
  void showPlacements();
  void exportWithDialog(bool json);

  QLabel* source_ = nullptr;
  QLabel* totals_ = nullptr;
  QTableWidget* table_ = nullptr;
  QWidget* progressRow_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* openLog_ = nullptr;
  QChartView* chart_ = nullptr;

  const std::vector<results::Entry>* entries_ = nullptr;
  std::size_t hands_ = 0;
  std::size_t entryCount_ = 0;  // what was counted: a log read again is counted again
  std::uint64_t lastLine_ = 0;
  QString logName_;
  bool logDirty_ = true;
  stats::LogCounter counter_;  // the hands shown, counted as they come

  stats::Sums shown_;
  bool showsFolder_ = false;

  QString program_;  // the program the workers run: this one
  QString folder_;
  QStringList files_;
  int next_ = 0;
  int done_ = 0;
  int failed_ = 0;
  QString firstProblem_;
  QList<QProcess*> workers_;
  stats::Sums folderSums_;
};
