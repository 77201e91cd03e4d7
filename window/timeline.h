#pragma once
// The timeline: a slider over the steps of the hand shown, in a strip of its own below
// the table, with a tick where a turn starts, a mark at each claim (chow, pong, kong,
// win) and one at the hand's last step. Dragging it or clicking along it asks for a
// step; the window pauses and goes there. The steps are read once per hand, on the
// engine's scratch seats.

#include <QSlider>
#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class Subject;

class TimelineSlider : public QSlider {
  Q_OBJECT

 public:
  explicit TimelineSlider(QWidget* parent = nullptr);

  // Where a step's tick or mark is drawn: the x of the handle's centre at that value.
  int xOfValue(int value) const;

  std::vector<int> turnTicks;   // steps that start a turn
  std::vector<int> claimMarks;  // steps that read a claim or a win
  int endMark = 0;              // the hand's last step; 0 for none

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class Timeline : public QWidget {
  Q_OBJECT

 public:
  explicit Timeline(QWidget* parent = nullptr);

  // Shows where `subject` is: the steps of the hand shown (read again only when the
  // hand or the log changed since the last call) and the step reached.
  void showPosition(Subject& subject);
  // Forgets the hand read (another log is shown).
  void clear();

  TimelineSlider* slider() const { return slider_; }
  // The hand whose steps the slider shows (0-based); -1 when none.
  int hand() const { return hand_; }
  // The strip's height in logical pixels.
  static int stripHeight();

 signals:
  // The user chose step `step` (1-based) of hand `hand` (0-based).
  void stepChosen(std::uint32_t hand, std::uint32_t step);

 private:
  void readHand(Subject& subject, std::uint32_t hand);
  void showStep(int step);

  TimelineSlider* slider_ = nullptr;
  QLabel* count_ = nullptr;
  int hand_ = -1;
  // The file line of the hand's last step when it was read: a hand changed by a reload
  // is read again.
  std::uint64_t lastLine_ = 0;
  int steps_ = 0;
  // Set while the slider is moved to show a position: only the user's moves ask.
  bool following_ = false;
};
