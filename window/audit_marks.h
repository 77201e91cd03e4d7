#pragma once
// The rules audit in the window: once a log is loaded, the audit runs in a worker thread
// on its own model of the table (the replay is not touched); its findings then mark
// their hands in the hand list, and F8 / Shift+F8 go to the next / previous finding,
// showing its message in the status bar.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audit/audit.h"
#include "window/marks_host.h"

class QAction;

class AuditMarks : public QObject {
  Q_OBJECT

 public:
  // Adds Play > Next Finding and Previous Finding to the window, after Go to Line.
  explicit AuditMarks(const MarksHost& host);
  // Waits for an audit still running.
  ~AuditMarks() override;
  AuditMarks(const AuditMarks&) = delete;
  AuditMarks& operator=(const AuditMarks&) = delete;

  // Audits the log at `path` in the background; the findings of an earlier log are
  // dropped at once. An empty path audits nothing.
  void start(const std::string& path);
  bool running() const { return running_; }
  // The findings that lead to a step: those of records in a hand, by line.
  const std::vector<audit::Finding>& findings() const { return findings_; }

  // The next / previous finding after / before the line the replay read last (round
  // the log's end); false, with a message, when there is none.
  bool next();
  bool previous();

 signals:
  // The audit of the log shown is done and its marks are shown.
  void finished();

 private:
  void deliver(std::uint64_t generation, std::vector<audit::Finding> findings);
  bool jump(std::size_t index);
  void say(const QString& text);

  MarksHost host_;
  QAction* next_ = nullptr;
  QAction* previous_ = nullptr;
  // Stops the audit still running, if any, and waits for it.
  void finish();

  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::uint64_t generation_ = 0;
  bool running_ = false;
  std::vector<audit::Finding> findings_;
  std::size_t current_ = SIZE_MAX;
  // Why the log could not be audited (read again from its file); empty when it was.
  QString problem_;
};
