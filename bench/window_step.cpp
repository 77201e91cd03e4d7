// The window's step on a long log: from a Right key press to the end of the frame it
// causes (the table panel's frame swapped), paused, with every dock shown (the hand
// list, the score chart, the unseen tiles, the statistics) and the waits over the table.
//   window_step LOG [HAND] [PRESSES]
// Opens LOG at HAND (from 1; 30000 unless given), waits until the log is indexed and
// the chart is made and the rules audit has finished, then presses Right PRESSES times (200 unless given), one after
// the frame of the one before, and prints the median, the 95th percentile and the
// longest time; then a burst of 40 presses sent at once, and how long until all of
// them were taken and their last frame was on screen. Exit status 1 when a press
// brought no frame or the window never reached the hand.
// To profile the timed presses alone: WINDOW_STEP_PERF_CTL=CTL WINDOW_STEP_PERF_ACK=ACK
// with `perf record -D -1 --control=fifo:CTL,ACK`; sampling is enabled for the presses
// (WINDOW_STEP_PERF_ONLY=3,57: only for those presses, counted from 1, as the slow ones
// WINDOW_STEP_SLOW=1 lists).

#include <QApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "window/audit_marks.h"
#include "window/gl_panel.h"
#include "window/hand_list.h"
#include "window/result_banner.h"
#include "window/log_watch.h"
#include "window/my_form.h"
#include "window/unseen_panel.h"
#include "replay/subject.h"

namespace {

// Runs the event loop until `done`, waking as soon as an event comes (QTest::qWaitFor
// sleeps up to 10 ms between its looks, which would be timed with the press).
// The main thread's own CPU time, in ms: steadier than the wall clock on a busy machine,
// and the part of a step that is the program's (the rest is Mesa's drawing threads).
double threadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool waitFor(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  QTimer wake;  // an event now and then, to look at the deadline
  wake.start(5);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Switches perf's sampling on or off through its control fifo, when one is given.
void profile(bool on) {
  static FILE* control = [] {
    const char* path = std::getenv("WINDOW_STEP_PERF_CTL");
    return path != nullptr ? std::fopen(path, "w") : nullptr;
  }();
  static FILE* ack = [] {
    const char* path = std::getenv("WINDOW_STEP_PERF_ACK");
    return path != nullptr ? std::fopen(path, "r") : nullptr;
  }();
  if (control == nullptr) return;
  std::fputs(on ? "enable\n" : "disable\n", control);
  std::fflush(control);
  if (ack != nullptr) {
    char reply[16];
    (void)std::fgets(reply, sizeof reply, ack);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_step LOG [HAND] [PRESSES]\n");
    return 2;
  }
  const std::string log = argv[1];
  const std::uint32_t hand = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 30000;
  const int presses = argc > 3 ? std::atoi(argv[3]) : 200;
  QApplication application(argc, argv);
  QApplication::setOrganizationName("mahjong-replay-bench");
  QApplication::setApplicationName("window_step");

  Subject subject(log, Subject::MessageSink{}, GameLog::FindingSink{}, Subject::Indexing::kOnDemand);
  if (!subject.loadProblem().empty()) {
    std::fprintf(stderr, "window_step: %s\n", subject.loadProblem().c_str());
    return 1;
  }
  // The summary lines of the hands passed are no figure of the bench.
  std::ostringstream summary;
  subject.setSummaryStream(summary);
  // As the program does for --hand: the log is indexed up to the hand asked for.
  subject.ensureHand(hand - 1);
  FormOptions options;
  options.hand = hand;
  MyForm form(subject, options);
  int frames = 0;
  QObject::connect(form.lumooglPanelControl1, &QOpenGLWidget::frameSwapped, [&frames] { ++frames; });
  form.show();
  // Every dock the window has, and the waits over the table.
  for (QDockWidget* dock : form.findChildren<QDockWidget*>()) dock->show();
  if (const char* hide = std::getenv("WINDOW_STEP_HIDE")) form.findChild<QDockWidget*>(hide)->hide();
  form.action("actionShowWaits")->setChecked(true);
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "window_step: the window was never shown\n");
    return 1;
  }
  form.activateWindow();
  (void)QTest::qWaitForWindowActive(&form);
  // The start position is taken after the first frame; the rest of the log is indexed in
  // the background.
  const bool ready = waitFor(
      [&] {
        return subject.currRound + 1 == hand && !form.logFeed()->indexing() && !form.auditMarks()->running() &&
               form.scoreChart() != nullptr && frames > 0 && !form.timer1->isActive();
      },
      120000);
  if (!ready) {
    std::fprintf(stderr, "window_step: the window did not reach hand %u (at %u of %u)\n", hand, subject.currRound + 1,
                 subject.roundCount);
    return 1;
  }
  QTest::qWait(500);
  std::printf("log: %s, %u hands; at hand %u, paused; every dock shown\n",
              log.c_str(), subject.roundCount, subject.currRound + 1);

  QWindow* window = form.windowHandle();
  // A few presses first: the first frames after a jump fill caches a step then reuses.
  for (int i = 0; i < 5; ++i) {
    const int before = frames;
    QTest::keyClick(window, Qt::Key_Right);
    waitFor([&] { return frames > before; }, 5000);
  }
  std::vector<int> only;  // the presses to profile, all when none
  if (const char* list = std::getenv("WINDOW_STEP_PERF_ONLY")) {
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) only.push_back(std::atoi(item.c_str()));
  }
  std::vector<double> ms;
  std::vector<double> cpu;  // the main thread's CPU time of each
  std::vector<std::pair<double, double>> newHand;  // the presses that started a hand
  std::vector<std::pair<double, double>> handEnd;  // and those that ended one: its result is listed, charted, counted
  QElapsedTimer clock;
  const int framesBefore = frames;
  for (int i = 0; i < presses; ++i) {
    const int before = frames;
    const std::uint32_t handBefore = subject.currRound;
    const bool resultBefore = form.resultBanner()->isVisible();
    const bool sample = only.empty() || std::find(only.begin(), only.end(), i + 1) != only.end();
    if (sample) profile(true);
    const double cpuBefore = threadMs();
    clock.start();
    QTest::keyClick(window, Qt::Key_Right);
    if (!waitFor([&] { return frames > before; }, 5000)) {
      std::fprintf(stderr, "window_step: press %d brought no frame\n", i + 1);
      return 1;
    }
    ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    cpu.push_back(threadMs() - cpuBefore);
    if (sample) profile(false);
    if (subject.currRound != handBefore) newHand.push_back({ms.back(), cpu.back()});
    if (!resultBefore && form.resultBanner()->isVisible()) handEnd.push_back({ms.back(), cpu.back()});
    if (std::getenv("WINDOW_STEP_SLOW") != nullptr && (ms.back() > 12 || subject.currRound != handBefore ||
                                                       (!resultBefore && form.resultBanner()->isVisible()))) {
      std::printf("  press %d: %.2f ms, %d frames, at hand %u turn %u line %llu\n", i + 1, ms.back(), frames - before, subject.currRound + 1,
                  subject.currTurn, static_cast<unsigned long long>(subject.lastLineNumber()));
    }
  }
  QTest::qWait(100);
  const double framesPerPress = static_cast<double>(frames - framesBefore) / presses;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double share) { return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * sorted.size()))]; };
  std::printf("Right press to its frame, %d presses from hand %u: median %.2f ms, 95%% %.2f ms, longest %.2f ms "
              "(goal: at most 16 ms), now at hand %u; %.2f frames a press\n",
              presses, hand, at(0.5), at(0.95), sorted.back(), subject.currRound + 1, framesPerPress);

  std::vector<double> cpuSorted = cpu;
  std::sort(cpuSorted.begin(), cpuSorted.end());
  std::printf("  the main thread's CPU time of a press: median %.2f ms, longest %.2f ms\n",
              cpuSorted[cpuSorted.size() / 2], cpuSorted.back());
  for (const auto& [m, c] : handEnd) std::printf("  a press that ended a hand: %.2f ms (main thread %.2f ms)\n", m, c);
  for (const auto& [m, c] : newHand) {
    std::printf("  a press that started the next hand: %.2f ms (main thread %.2f ms)\n", m, c);
  }

  // A jump far into the log (Go to Line) and Page Down from there.
  {
    const std::uint32_t far = subject.roundCount - 2;
    subject.ensureHand(far);
    const std::uint64_t line = subject.logs.lineNumber(far, 0, 0);
    int before = frames;
    clock.start();
    form.goToLine(line);
    waitFor([&] { return frames > before; }, 5000);
    const double jump = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    before = frames;
    clock.start();
    QTest::keyClick(window, Qt::Key_PageDown);
    waitFor([&] { return frames > before; }, 5000);
    const double page = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("Go to Line %llu (hand %u) to its frame: %.2f ms; then Page Down: %.2f ms\n",
                static_cast<unsigned long long>(line), far + 1, jump, page);
  }

  // A burst: 40 presses in the queue at once, as a held key sends them.
  const std::uint64_t lineBefore = subject.lastLineNumber();
  const int before = frames;
  clock.start();
  for (int i = 0; i < 40; ++i) {
    QTest::sendKeyEvent(QTest::KeyAction::Press, window, Qt::Key_Right, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::KeyAction::Release, window, Qt::Key_Right, QString(), Qt::NoModifier);
  }
  const qint64 queued = clock.nsecsElapsed();
  waitFor([&] { return frames > before; }, 5000);
  QApplication::processEvents();
  const double burst = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  std::printf("40 presses at once: taken in %.2f ms, their frame on screen after %.2f ms (read from line %llu to %llu)\n",
              static_cast<double>(queued) / 1e6, burst, static_cast<unsigned long long>(lineBefore),
              static_cast<unsigned long long>(subject.lastLineNumber()));
  return 0;
}
