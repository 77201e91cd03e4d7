#pragma once
// The window's side of a log that is still being read or still being written: the rest
// of a log opened on demand is indexed in slices from a zero-interval timer (in the GUI
// thread, so the window stays responsive), and the file is watched for what is appended
// and for a rewrite, a truncation or a replacement.

#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

#include "replay/game_log.h"

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;
class Subject;

// Says when a log file may have changed: a file watcher on the file and on its folder
// (a file moved over it, or made anew, is another file under the same name), and a look
// once a second as a fallback for changes a watcher misses.
class LogWatch : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFallbackMs = 1000;

  explicit LogWatch(QObject* parent = nullptr);
  // Watches `path` from now on; an empty path watches nothing.
  void watch(const QString& path);
  const QString& path() const { return path_; }

 signals:
  // The file, or its folder, may have changed since the last signal.
  void mayHaveChanged();

 private:
  // The fallback's look: signals when the file's size, time or identity moved.
  void look();
  void rewatch();

  QString path_;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* fallback_ = nullptr;
  // What the fallback saw last: size, modification time, inode; all -1 for no file.
  std::int64_t size_ = -1;
  std::int64_t mtimeNs_ = -1;
  std::int64_t inode_ = -1;
};

// Feeds the engine's log as it grows: the hands not yet indexed, a slice per timer tick,
// then, following, what is appended whenever the watch says the file moved (a followed
// pipe: whenever it has bytes to read, or its writer closed it). A rewrite,
// truncation, replacement or deletion is said once (changed) and stops the feeding until
// the next start.
class LogFeed : public QObject {
  Q_OBJECT

 public:
  // Bytes indexed per tick: a few milliseconds of work.
  static constexpr std::uint64_t kSliceBytes = std::uint64_t{1} << 20;

  explicit LogFeed(QObject* parent = nullptr);
  // The engine's log was (re)loaded: feed it from where its loader stopped.
  void start(Subject& subject);
  // Indexes one slice now, as a tick does; false when there was nothing to read now.
  bool takeInSlice();
  // Whether slices are still being indexed (the timer runs).
  bool indexing() const;
  // Looks at the file now, as a watch signal does.
  void checkFile();
  // Stops following once what is there now is read (the engine takes a last line
  // without its line end then, and drops an open hand).
  void finishWhenRead();
  // The change said last since start(); kUnchanged for none.
  GameLog::Change change() const { return change_; }
  LogWatch* watch() const { return watch_; }
  // The banner's line for a change of the file named `fileName`.
  static QString changeLine(GameLog::Change change, const std::string& fileName);

 signals:
  // The engine knows more hands than before.
  void handsAdded();
  // The file is no longer what was read: a reload is needed to show it.
  void changed(GameLog::Change change);
  // Everything there is now has been indexed: the slices stop.
  void caughtUp();

 private:
  void tick();
  void resume();
  // Lets go of the pipe's notifier once the engine no longer reads it.
  void dropClosedPipe();

  Subject* subject_ = nullptr;
  LogWatch* watch_ = nullptr;
  QTimer* slices_ = nullptr;
  QSocketNotifier* pipe_ = nullptr;
  GameLog::Change change_ = GameLog::Change::kUnchanged;
  bool finishPending_ = false;
};
