#include "window/audit_marks.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>
#include <algorithm>
#include <map>
#include <utility>

#include "texts/big5.h"
#include "window/hand_list.h"
#include "window/language.h"
#include "window/record_status.h"
#include "window/window_engine.h"
#include "replay/subject.h"

namespace {
constexpr int kMessageMs = 10000;

// Each hand's mark in the list: how many findings it holds and the first of them.
std::vector<QString> handMarks(const std::vector<audit::Finding>& findings) {
  std::map<std::uint32_t, std::pair<int, const audit::Finding*>> perHand;
  for (const audit::Finding& f : findings) {
    auto& mark = perHand[f.hand];
    if (mark.first++ == 0) mark.second = &f;
  }
  std::vector<QString> marks;
  for (const auto& [hand, mark] : perHand) {
    if (hand >= marks.size()) marks.resize(hand + 1);
    marks[hand] = QCoreApplication::translate("AuditMarks", "%n audit finding(s); the first, line %1: %2", nullptr,
                                              mark.first)
                      .arg(mark.second->line)
                      .arg(QString::fromStdString(decodeBig5(mark.second->message)));
  }
  return marks;
}

// Why there is no finding to go to.
QString noFinding(bool running, const QString& problem) {
  if (running) return QCoreApplication::translate("AuditMarks", "The rules audit is still running");
  if (problem.isEmpty()) return QCoreApplication::translate("AuditMarks", "The rules audit found nothing");
  return QCoreApplication::translate("AuditMarks", "The rules audit could not read the log again: %1").arg(problem);
}

// The finding one step `forward` or back from the one shown: from `current` when the
// replay stands at its line, else from the replay's line; past either end it wraps
// round. `findings` is sorted by line and not empty.
std::size_t findingFrom(const std::vector<audit::Finding>& findings, std::size_t current, bool forward) {
  const std::uint64_t line = (morvane::morvane ? morvane::morvane->lastLineNumber() : 0);
  const std::size_t count = findings.size();
  if (current < count && findings[current].line == line) return (current + (forward ? 1 : count - 1)) % count;
  if (forward) {
    const auto after = std::upper_bound(findings.begin(), findings.end(), line,
                                        [](std::uint64_t l, const audit::Finding& f) { return l < f.line; });
    return after == findings.end() ? 0 : static_cast<std::size_t>(after - findings.begin());
  }
  const auto before = std::lower_bound(findings.begin(), findings.end(), line,
                                       [](const audit::Finding& f, std::uint64_t l) { return f.line < l; });
  return before == findings.begin() ? count - 1 : static_cast<std::size_t>(before - findings.begin()) - 1;
}

}  // namespace

AuditMarks::AuditMarks(const MarksHost& host) : QObject(&host.window), host_(host) {
  QWidget& form = host.window;
  auto make = [&](const char* name, const QString& text, const QKeySequence& key, const QString& tip) {
    auto* entry = new QAction(text, &form);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setShortcut(key);
    entry->setToolTip(tip + " (" + key.toString(QKeySequence::NativeText) + ")");
    entry->setStatusTip(tip);
    // On the window itself, so that the key works with every menu closed.
    form.addAction(entry);
    return entry;
  };
  next_ = make("actionNextFinding", tr("Next Fin&ding"), QKeySequence(Qt::Key_F8),
               tr("The next record that the rules audit reports"));
  previous_ = make("actionPreviousFinding", tr("Previous F&inding"), QKeySequence(Qt::SHIFT | Qt::Key_F8),
                   tr("The previous record that the rules audit reports"));
  connect(next_, &QAction::triggered, this, [this] { next(); });
  // The marks name their findings in the language shown.
  onLanguageChange(this, [this] {
    if (!running_) host_.handList.setMarks(handMarks(findings_));
  });
  connect(previous_, &QAction::triggered, this, [this] { previous(); });
  // In the Play menu, after Go to Line.
  if (QAction* goToLine = form.findChild<QAction*>("actionGoToLine")) {
    for (QObject* owner : goToLine->associatedObjects()) {
      auto* menu = qobject_cast<QMenu*>(owner);
      if (menu == nullptr) continue;
      const QList<QAction*> entries = menu->actions();
      const qsizetype at = entries.indexOf(goToLine);
      QAction* before = at >= 0 && at + 1 < entries.size() ? entries[at + 1] : nullptr;
      menu->insertAction(before, next_);
      menu->insertAction(before, previous_);
      break;
    }
  }
}

AuditMarks::~AuditMarks() { finish(); }

void AuditMarks::finish() {
  if (!worker_.joinable()) return;
  stop_->store(true);
  worker_.join();
}

void AuditMarks::start(const std::string& path) {
  // An audit still running belongs to a log no longer shown: it stops, and what it
  // found is dropped.
  finish();
  stop_ = std::make_shared<std::atomic<bool>>(false);
  const std::uint64_t generation = ++generation_;
  findings_.clear();
  problem_.clear();
  current_ = SIZE_MAX;
  host_.handList.setMarks({});
  running_ = !path.empty();
  if (!running_) return;
  worker_ = std::thread([this, path, generation, stop = stop_] {
    audit::Report report = audit::auditFileReport(path, audit::kMaxFindings, stop.get());
    if (stop->load()) return;
    // A log read from a pipe cannot be read again: the audit then has nothing to say.
    std::string problem =
        report.status == audit::Report::Status::kLoaded ? std::string() : report.findings.front().message;
    QMetaObject::invokeMethod(
        this,
        [this, generation, found = std::move(report.findings), problem = std::move(problem)]() mutable {
          problem_ = QString::fromStdString(decodeBig5(problem));
          deliver(generation, problem_.isEmpty() ? std::move(found) : std::vector<audit::Finding>{});
        },
        Qt::QueuedConnection);
  });
}

void AuditMarks::deliver(std::uint64_t generation, std::vector<audit::Finding> findings) {
  if (generation != generation_) return;
  running_ = false;
  // Only a record in a hand has a step to go to.
  findings.erase(std::remove_if(findings.begin(), findings.end(),
                                [](const audit::Finding& f) { return f.hand == UINT32_MAX || f.line == 0; }),
                 findings.end());
  findings_ = std::move(findings);
  host_.handList.setMarks(handMarks(findings_));
  emit finished();
}

bool AuditMarks::next() {
  if (findings_.empty()) {
    say(noFinding(running_, problem_));
    return false;
  }
  return jump(findingFrom(findings_, current_, true));
}

bool AuditMarks::previous() {
  if (findings_.empty()) {
    say(noFinding(running_, problem_));
    return false;
  }
  return jump(findingFrom(findings_, current_, false));
}

bool AuditMarks::jump(std::size_t index) {
  const audit::Finding& f = findings_[index];
  if (!host_.goToLine(f.line)) return false;
  current_ = index;
  say(tr("Finding %1 of %2, line %3: %4")
          .arg(index + 1)
          .arg(findings_.size())
          .arg(f.line)
          .arg(QString::fromStdString(decodeBig5(f.message))));
  return true;
}

void AuditMarks::say(const QString& text) {
  host_.status.showMessage(text, kMessageMs);
}
