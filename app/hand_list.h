#pragma once
// The hand list: a dock with one row per results entry (hand, wind, how it ended, the
// winners and whom they won from, tai, each seat's change). The current hand is
// highlighted; double-click or Enter on a hand asks to jump there. Unless every result
// is asked for, it lists only the hands whose end playback has passed, plus the
// current hand without its result, so that watching a game is not spoiled.

#include <QDockWidget>
#include <QTableWidget>
#include <vector>

#include "results/results.h"

class Subject;

// Where playback stands for the results widgets: the hand shown (0-based; the number of
// entries once the log is used up) and whether its end line has been read, which is
// from the hand's last step until the next hand starts.
struct HandProgress {
  int hand = 0;
  bool ended = false;
};
// `atEnd`: the window shows "End".
HandProgress handProgress(const Subject& subject, const std::vector<results::Entry>& entries, bool atEnd);

// Seats are named as the table's labels name them: p0 to p3.
QString seatName(std::int32_t seat);
// What a row shows for the way a hand ended ("Win", "Self-drawn", ... "Cut off").
QString endingText(results::Ending ending);
// The tai that the summary line shows for a win, else its total tai; empty when neither
// can be read.
QString taiText(const results::Win& win);
// The tai items of a win, one each: its tai record's text split at its spaces, with the
// dealer's run the summary line adds ("莊家", "連2拉2") as items of their own, so that
// "花牌莊家 連2拉2" of the summary line reads 花牌, 莊家, 連2拉2. Empty without a tai
// record.
QStringList taiItems(const results::Win& win);
// A seat's change as "+8", "-8" or "0".
QString changeText(std::int64_t change);

// The list itself. It keeps its arrow, page and Enter keys while focused, even when the
// window binds them to playback.
class HandTable : public QTableWidget {
  Q_OBJECT

 public:
  explicit HandTable(QWidget* parent = nullptr);

 signals:
  // Enter or Return on the row of entry `row`.
  void rowEntered(int row);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class HandList : public QDockWidget {
  Q_OBJECT

 public:
  // The columns of the list.
  enum Column { kHand, kWind, kEnding, kWinners, kTai, kChange0, kColumnCount = kChange0 + 4 };

  explicit HandList(QWidget* parent = nullptr);

  // The entries of the log shown (results::readResults); the list starts before the
  // first hand.
  void setEntries(std::vector<results::Entry> entries);
  const std::vector<results::Entry>& entries() const { return entries_; }
  // The same log's entries after more of it was read (results::readMoreResults): the
  // rows already there stay as they are, with where playback is; the new ones follow.
  void addEntries(const std::vector<results::Entry>& entries);

  // Where playback is: hand `currentHand0` (0-based; the number of hands or more once
  // the log is used up) and whether its end has been read. Lists the hands before it
  // with their results and it with its result only once it ended; also highlights it.
  void setProgress(int currentHand0, bool currentHandEnded);
  // Lists every hand with its result (View > Show All Results), or only those passed.
  void setShowAll(bool showAll);
  bool showAll() const { return showAll_; }
  // Highlights the row of hand `handIndex0` and brings it into view; -1 for none.
  void setCurrentHand(int handIndex0);
  int currentHand() const { return currentHand_; }

  HandTable* table() const { return table_; }
  // The rules audit's mark of each hand (entry index): a tooltip text, empty for none.
  // A marked hand's number is followed by "!".
  void setMarks(std::vector<QString> marks);
  const std::vector<QString>& marks() const { return marks_; }
  // Whether entry `row` is listed, and with its result.
  bool isListed(int row) const;
  bool showsResult(int row) const;

 signals:
  // A hand was chosen in the list (never the cut-off entry).
  void handChosen(int handIndex0);

 private:
  void refresh();
  // Rows from `first` on.
  void refreshRows(int first);
  void choose(int row);

  HandTable* table_ = nullptr;
  std::vector<results::Entry> entries_;
  int progressHand_ = -1;
  bool progressEnded_ = false;
  bool showAll_ = false;
  int currentHand_ = -1;
  std::vector<QString> marks_;
};
