#pragma once
// The review of decisions in the window.
//
// View > Efficiency: a dock with the options of the decision at hand (the seat to act,
// or the bottom seat with Hide Other Hands on), best first: each tile's picture, its
// shanten, its accepted count and the accepted tiles, small. Once the replay reaches the
// discard the log makes, that option is marked.
//
// The losses: once a log is loaded the review runs in a worker thread (on its own copy
// of the log; the replay is not touched); the hands where the seat chosen in View >
// Review Seat lost shanten or tiles are marked in the hand list, and F9 / Shift+F9 (Play
// > Next Loss, Previous Loss) go to the next / previous loss's discard, in line order or,
// with Play > Losses Costliest First, costliest first, showing its line in the status bar.

#include <QDockWidget>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "review/at_position.h"
#include "review/decisions.h"
#include "window/marks_host.h"

class QAction;
class QLabel;
class QMenu;
class QTableWidget;
class Subject;

class EfficiencyDock : public QDockWidget {
  Q_OBJECT

 public:
  enum Column { kTile, kShanten, kAccepted, kAccepts, kColumnCount };

  explicit EfficiencyDock(QWidget* parent = nullptr);

  // Only `seat`'s decisions (a seat number), or any seat's when -1.
  void setSeat(int seat);
  // Shows the decision at the engine's position; does nothing while hidden.
  void refresh(const Subject& subject);

  // What is shown: whether a decision is, and which.
  bool showsDecision() const { return shown_; }
  const review::Decision& decision() const { return decision_; }
  // Whether the replay has read the decision's discard (its row is marked).
  bool discardReached() const { return reached_; }
  QTableWidget* table() const { return table_; }

 private:
  void show(const Subject& subject);
  QPixmap tilePicture(int kind);
  // The picture of the tiles in `set`, side by side; kept, as the same sets come back.
  QPixmap stripPicture(review::KindSet set);
  // The columns' widths: computed from the header and the widest content, not measured
  // over the rows at each step.
  void fitColumns();

  // The hand on the table reviewed once, not at every step.
  PositionReview review_;
  review::Decision decision_;
  bool shown_ = false;
  bool reached_ = false;
  int seat_ = -1;
  // What was shown last, so that a step that changes nothing redraws nothing.
  std::uint64_t shownLine_ = 0;
  std::uint64_t shownAt_ = 0;
  QLabel* caption_ = nullptr;
  QTableWidget* table_ = nullptr;
  int pictures_ = -1;
  std::array<QPixmap, review::kKinds> small_{};
  std::unordered_map<review::KindSet, QPixmap> strips_;
};

// One loss of the log, as the window lists it.
struct LossMark {
  std::uint32_t hand = 0;  // from 0
  std::uint64_t line = 0;
  int seat = 0;
  bool declined = false;
  int shantenLost = 0;
  int acceptedLost = 0;
  std::string text;  // "LINE: pS discarded ..." without the file
};

class ReviewMarks : public QObject {
  Q_OBJECT

 public:
  // Adds View > Review Seat and Play > Next Loss, Previous Loss and Losses Costliest
  // First to the window.
  explicit ReviewMarks(const MarksHost& host);
  ~ReviewMarks() override;
  ReviewMarks(const ReviewMarks&) = delete;
  ReviewMarks& operator=(const ReviewMarks&) = delete;

  // Reviews the log at `path` in the background; the losses of an earlier log are
  // dropped at once. An empty path reviews nothing.
  void start(const std::string& path);
  bool running() const { return running_; }
  // Every loss of the log, in line order, and those of the seat chosen.
  const std::vector<LossMark>& losses() const { return losses_; }
  std::vector<LossMark> chosenLosses() const;
  // The seat whose losses are marked: -1 for all.
  void setSeat(int seat);
  int seat() const { return seat_; }
  void setCostliestFirst(bool on);

  bool next();
  bool previous();

 signals:
  void finished();

 private:
  void deliver(std::uint64_t generation, std::vector<LossMark> losses);
  void mark();
  bool jump(bool forward);
  void say(const QString& text);
  void finish();
  // The actions' texts, in the language shown.
  void nameActions();
  // Keeps the seat and the order in the user's settings, when the window keeps any.
  void remember() const;

  MarksHost host_;
  QMenu* seatMenu_ = nullptr;
  QAction* next_ = nullptr;
  QAction* previous_ = nullptr;
  QAction* costliest_ = nullptr;
  std::array<QAction*, 5> seats_{};
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::uint64_t generation_ = 0;
  bool running_ = false;
  std::vector<LossMark> losses_;
  int seat_ = -1;
  bool costliestFirst_ = false;
  // The loss gone to last, by its line.
  std::uint64_t currentLine_ = 0;
};

// The losses of the log at `path` (its hands from 0), read afresh; `stop` ends it early.
std::vector<LossMark> reviewLosses(const std::string& path, const std::atomic<bool>* stop);
