#pragma once
// The result of a hand, drawn over the table from the hand's last step until the next
// hand starts: the winner or winners, whom they won from, the tai, the scoring text and
// each seat's change; 流局 for a drawn hand.

#include <QLabel>
#include <QRect>
#include <QString>

#include "results/results.h"

// The banner's text for `entry`, one line each: the hand and its wind, each win (or 流局)
// with the tai items of its tai record on a line under it, each set apart ("花牌  ·  莊家
//  ·  連2拉2"), then the seats' changes
// (once, also for a double win) when the hand has a score record.
QString resultText(const results::Entry& entry);

class ResultBanner : public QLabel {
  Q_OBJECT

 public:
  // Hidden until a result is shown. Give it the table's panel (or the window) as parent.
  explicit ResultBanner(QWidget* parent = nullptr);

  // Shows `entry`'s result, sized to it, where placeIn last put it.
  void showResult(const results::Entry& entry);
  // Takes `entry`'s result and its size without showing it (for a banner drawn into a
  // picture).
  void setResult(const results::Entry& entry);
  // The hand whose result is shown; 0 when hidden.
  std::uint32_t shownHand() const { return isHidden() ? 0 : hand_; }
  // Centres the banner in `area` (the table's rectangle, in the parent's coordinates);
  // call it again when the table moves or changes size.
  void placeIn(const QRect& area);

 private:
  void reposition();

  QRect area_;
  std::uint32_t hand_ = 0;
};
