/*
 * Turns file system notices and a periodic stat into one signal, and uses it to keep a log's
 * indexing going. LogFeed passes each mayHaveChanged to checkFile: an append restarts the slice
 * timer, while any other change is kept in change_ and blocks reading until start runs again. Each
 * tick takes in one slice, and the first that reads nothing stops the timer and emits caughtUp.
 * Until start has set subject_, the feeding calls do nothing.
 */
#include "window/log_watch.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <tuple>

#include "replay/subject.h"
#include "tiles/text.h"

LogWatch::LogWatch(QObject* parent) : QObject(parent) {
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
    // A file removed or replaced drops out of the watcher: watch the name again.
    rewatch();
    // Records the new state here too, so the fallback's next look does not report the same change
    // a second time.
    look();
    emit mayHaveChanged();
  });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    rewatch();
    look();
    emit mayHaveChanged();
  });
  fallback_ = new QTimer(this);
  fallback_->setInterval(kFallbackMs);
  connect(fallback_, &QTimer::timeout, this, [this] {
    // Copied before look() overwrites the fields; comparing the copy with the new values is what
    // detects a change.
    const auto seen = std::make_tuple(size_, mtimeNs_, inode_);
    look();
    if (seen != std::make_tuple(size_, mtimeNs_, inode_)) {
      rewatch();
      emit mayHaveChanged();
    }
  });
}

void LogWatch::watch(const QString& path) {
  // Qt warns when removePaths gets an empty list, hence the checks.
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  path_ = path;
  size_ = mtimeNs_ = inode_ = -1;
  if (path_.isEmpty()) {
    fallback_->stop();
    return;
  }
  rewatch();
  // Takes the baseline, so the first timeout does not report an unchanged file. For a missing file
  // it stays at -1, and the file's appearance then counts as a change.
  look();
  fallback_->start();
}

// Can be called repeatedly: it adds just what is not watched yet. While the file is missing, its
// folder alone is watched, which is how its return is noticed.
void LogWatch::rewatch() {
  if (path_.isEmpty()) return;
  const QFileInfo info(path_);
  if (info.exists() && !watcher_->files().contains(path_)) watcher_->addPath(path_);
  const QString folder = info.absolutePath();
  if (!watcher_->directories().contains(folder) && QFileInfo(folder).isDir()) watcher_->addPath(folder);
}

// Only records what stat finds; the callers emit the signal.
void LogWatch::look() {
  struct stat info {};
  if (::stat(QFile::encodeName(path_).constData(), &info) != 0) {
    size_ = mtimeNs_ = inode_ = -1;
    return;
  }
  size_ = static_cast<std::int64_t>(info.st_size);
  // Seconds and nanoseconds in one number, 2 s and 5 ns giving 2000000005, so two writes within
  // one second can still differ.
  mtimeNs_ = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  inode_ = static_cast<std::int64_t>(info.st_ino);
}

LogFeed::LogFeed(QObject* parent) : QObject(parent) {
  watch_ = new LogWatch(this);
  connect(watch_, &LogWatch::mayHaveChanged, this, &LogFeed::checkFile);
  slices_ = new QTimer(this);
  slices_->setInterval(0);
  connect(slices_, &QTimer::timeout, this, &LogFeed::tick);
}

void LogFeed::start(Subject& subject) {
  subject_ = &subject;
  change_ = GameLog::Change::kUnchanged;
  finishPending_ = false;
  slices_->stop();
  // Only a log file that was read can change under its name (not a pipe, not bytes).
  const bool file = subject.loadProblem().empty() && !subject.fileName().empty() &&
                    subject.logs.fileState() != GameLog::FileState{};
  // An empty path stops the watch left from the previous log.
  watch_->watch(file ? QFile::decodeName(QByteArray::fromStdString(subject.fileName())) : QString());
  delete pipe_;
  pipe_ = nullptr;
  if (!file && subject.logs.following() && subject.logs.inputDescriptor() >= 0) {
    pipe_ = new QSocketNotifier(subject.logs.inputDescriptor(), QSocketNotifier::Read, this);
    connect(pipe_, &QSocketNotifier::activated, this, [this] {
      dropClosedPipe();
      resume();
    });
  }
  resume();
}

void LogFeed::dropClosedPipe() {
  if (pipe_ == nullptr || subject_ == nullptr) return;
  if (subject_->logs.inputDescriptor() == static_cast<int>(pipe_->socket())) return;
  pipe_->setEnabled(false);
  // Deleted later because this can run inside the notifier's own activated signal.
  pipe_->deleteLater();
  pipe_ = nullptr;
}

void LogFeed::resume() {
  // Does not read by itself; the timer's next tick does.
  if (subject_ != nullptr && !subject_->logComplete() && change_ == GameLog::Change::kUnchanged) slices_->start();
}

bool LogFeed::indexing() const { return slices_->isActive(); }

void LogFeed::tick() {
  const bool read = takeInSlice();
  dropClosedPipe();
  if (read) return;
  // Stopped before the signal, so receivers of caughtUp find indexing() false, whereas handsAdded
  // sent from a tick still finds it true.
  slices_->stop();
  emit caughtUp();
}

bool LogFeed::takeInSlice() {
  if (subject_ == nullptr || change_ != GameLog::Change::kUnchanged || subject_->logComplete()) return false;
  const std::uint32_t hands = subject_->roundCount;
  const std::uint64_t bytes = subject_->logs.bytesRead();
  subject_->takeInMore(kSliceBytes);
  // Progress is measured in bytes, not hands: a slice that ends inside a hand may leave roundCount
  // at 5 and must still count as read.
  const bool read = subject_->logs.bytesRead() != bytes;
  // The input is finished only after a slice that read nothing, so the bytes already there are
  // taken in first.
  if (!read && finishPending_) {
    finishPending_ = false;
    subject_->finishInput();
  }
  if (subject_->roundCount > hands || subject_->logComplete()) emit handsAdded();
  return read;
}

void LogFeed::checkFile() {
  if (subject_ == nullptr || change_ != GameLog::Change::kUnchanged) return;
  const GameLog::Change change = subject_->checkFile();
  switch (change) {
    case GameLog::Change::kUnchanged:
      return;
    case GameLog::Change::kAppended:
      // Taken in only while following; a log read to its end stays as it was read.
      resume();
      return;
    default:
      // Set before the signal, so a resume() called while it is handled cannot restart the slices.
      change_ = change;
      slices_->stop();
      emit changed(change);
  }
}

void LogFeed::finishWhenRead() {
  if (subject_ == nullptr || subject_->logComplete()) return;
  finishPending_ = true;
  // Restarts the timer even when caught up, since the pending finish is carried out by a slice.
  resume();
}

QString LogFeed::changeLine(GameLog::Change change, const std::string& fileName) {
  const QString name = QString::fromStdString(text::printable(fileName));
  QString what;
  switch (change) {
    case GameLog::Change::kRewritten:
      what = QCoreApplication::translate("LogFeed", "%1 has been rewritten since it was read");
      break;
    case GameLog::Change::kTruncated:
      what = QCoreApplication::translate("LogFeed", "%1 has been cut shorter since it was read");
      break;
    case GameLog::Change::kReplaced:
      what = QCoreApplication::translate("LogFeed", "%1 has been replaced by another file since it was read");
      break;
    case GameLog::Change::kDeleted:
      what = QCoreApplication::translate("LogFeed", "%1 has been deleted since it was read");
      break;
    default:
      what = QCoreApplication::translate("LogFeed", "%1 has changed since it was read");
      break;
  }
  return "mahjong-replay: " + what.arg(name) + QCoreApplication::translate("LogFeed", "; File > Reload (F5) reads it again");
}
