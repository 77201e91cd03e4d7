#pragma once
// Playback of the replay: the timer that steps it while playing, and the steps and jumps
// of the keys, the Play menu, the hand list, the chart and the timeline.
//
// Playing means the timer is running; paused means it is stopped. At the log's end
// playback is paused and "at the end": every step back and jump still works, and Play
// does nothing there. Without a log (none chosen, or one that could not be used) steps
// and Play do nothing. Each step or jump asked for pauses first while playing; the moves
// of the engine run with the panel's context current, since a jump draws between its
// steps. What the window shows of the position reached is the form's: playback tells it
// through its hooks.

#include <QObject>
#include <cstdint>
#include <functional>

class GlPanel;
class QTimer;
class Subject;

class Playback {
 public:
  // What the form does around playback.
  struct Hooks {
    // A tick of the timer took a step: the status refresh.
    std::function<void()> played;
    // A step or jump asked for reached a position: show it.
    std::function<void()> moved;
    // The log's end was reached (playback has stopped): show "End".
    std::function<void()> ended;
    // A followed log holds nothing more yet: say so; the next tick looks again.
    std::function<void()> waiting;
    // Playback started (true) or stopped: the Pause/Start button and the position boxes.
    std::function<void(bool playing)> playingChanged;
  };
  // The step interval's range, in seconds.
  static constexpr double kMinInterval = 0.1;
  static constexpr double kMaxInterval = 10.0;

  // The timer is a child of `owner`; `subject` and `panel` outlive playback.
  Playback(QObject& owner, Subject& subject, GlPanel& panel, Hooks hooks);
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // The timer whose ticks step while playing (the form's timer1).
  QTimer* timer() const { return timer_; }
  bool playing() const;
  // Pauses while playing, else plays: not at the end, nor without a log.
  void toggle();
  // Pauses when playing; a step or jump comes next.
  void pause();
  // The time between steps while playing; a value out of range is brought into it.
  void setInterval(double seconds);
  // The interval in ms for `seconds`. A double box drifts after arrow steps (1.0 can read
  // 0.99999999999999989), so it is rounded, never truncated.
  static int intervalMs(double seconds);

  bool atEnd() const { return ended_; }
  // Another log is shown, or none: playback is not at an end.
  void leaveEnd() { ended_ = false; }
  // Whether there is a log to play; without one, playback pauses and is not at an end.
  void setEmpty(bool empty);
  bool empty() const { return empty_; }

  // A tick of the timer: one step, or the end, or a wait for more of a followed log.
  void tick();
  void stepForward();
  void stepBack();
  void turnForward();
  void turnBack();
  void nextHand();
  void previousHand();
  void goToHandStart();
  void goToHandEnd();
  enum class LineJump { kDone, kInNoHand, kNoLog };
  LineJump goToLine(std::uint64_t line);
  // The start of hand `hand` (0-based); a hand not indexed yet is read up to first, one
  // the log does not hold is ignored.
  void goToHand(int hand);
  // Runs `move` of the engine as a jump: pauses, moves, shows the position reached.
  void navigate(const std::function<void()>& move);
  // The hand box's and the turn box's jumps, while paused: the move only (a valid hand,
  // from 0; a turn of the hand shown, from the end the last hand's); the form shows it.
  void jumpToHand(std::uint32_t hand);
  void jumpToTurn(std::uint32_t turn);

 private:
  void reachEnd();

  Subject& subject_;
  GlPanel& panel_;
  Hooks hooks_;
  QTimer* timer_ = nullptr;
  bool ended_ = false;
  bool empty_ = false;
};
