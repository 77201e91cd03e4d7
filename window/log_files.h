#pragma once
// Which log to open: File > Open's dialog, and the recent files of File > Open Recent
// with the folder a log was last opened from, as the settings keep them.

#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QObject;
class QWidget;

// File > Open's dialog, starting in `folder`: the file chosen, empty when cancelled.
// `folder` becomes the folder the dialog was left in when a file is chosen.
QString chooseLogFile(QWidget* parent, QString& folder);

class RecentFiles {
 public:
  static constexpr int kMaxRecent = 10;

  // An entry of the menu chosen calls `open` with its file; the entries' connections
  // live as long as `owner`.
  RecentFiles(QObject& owner, std::function<void(const QString&)> open);
  RecentFiles(const RecentFiles&) = delete;
  RecentFiles& operator=(const RecentFiles&) = delete;

  // The menu that lists the files ("recent0", ... newest first), disabled while empty.
  void setMenu(QMenu* menu);
  // The files, newest first, at most kMaxRecent; `files` as the settings kept them.
  const QStringList& files() const { return files_; }
  void setFiles(const QStringList& files);
  // `fileName` opened: first in the list, once.
  void remember(const QString& fileName);
  // The folder a log was last opened from; empty before the first.
  const QString& lastFolder() const { return lastFolder_; }
  void setLastFolder(const QString& folder) { lastFolder_ = folder; }

 private:
  void rebuildMenu();

  QObject& owner_;
  std::function<void(const QString&)> open_;
  QMenu* menu_ = nullptr;
  QStringList files_;
  QString lastFolder_;
};
