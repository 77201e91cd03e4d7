#pragma once
// The hand list: a dock with one row per results entry (hand, wind, how it ended, the
// winners and whom they won from, tai, each seat's change). The current hand is
// highlighted; double-click or Enter on a hand asks to jump there. Unless every result
// is asked for, it lists only the hands whose end playback has passed, plus the
// current hand without its result, so that watching a game is not spoiled.
//
// The rows are a model read on demand: a step updates only the rows whose text changes,
// and the columns have widths computed from the log's widest values, never measured
// row by row, so a step costs the same at hand 1 and hand 30,000.

#include <QAbstractTableModel>
#include <QDockWidget>
#include <QTableView>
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

class HandList;

// The rows of the list. Only the listed entries are rows: those playback has passed
// and the current one, a prefix of the entries (every entry with Show All Results).
class HandModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit HandModel(const HandList& list, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // What entry `row`'s cell shows in `role`, listed or not.
  QVariant cell(int row, int column, int role) const;

 private:
  friend class HandList;
  const HandList& list_;
  int rows_ = 0;
};

// The list itself. It keeps its arrow, page and Enter keys while focused, even when the
// window binds them to playback.
class HandTable : public QTableView {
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
  HandModel* model() const { return model_; }
  // The text of entry `row`'s cell in `column`, as the list shows it once listed.
  QString text(int row, int column) const;
  // Brings the current hand's row into view (after a jump; the user may have scrolled).
  void revealCurrent();
  // The rules audit's mark of each hand (entry index): a tooltip text, empty for none.
  // A marked hand's number is followed by "!".
  void setMarks(std::vector<QString> marks);
  const std::vector<QString>& marks() const { return marks_; }
  // The review's mark of each hand: a tooltip text, empty for none. A marked hand's
  // number is followed by "*" (before the audit's "!"); its tooltip follows the audit's.
  void setLossMarks(std::vector<QString> marks);
  const std::vector<QString>& lossMarks() const { return lossMarks_; }
  // Whether entry `row` is listed, and with its result.
  bool isListed(int row) const;
  bool showsResult(int row) const;

 signals:
  // A hand was chosen in the list (never the cut-off entry).
  void handChosen(int handIndex0);

 private:
  friend class HandModel;
  // The number of entries listed now.
  int listedCount() const;
  // Makes the model's rows the listed entries and tells the view that rows `first` to
  // `last` (entry indices) may show other texts.
  void relist(int first, int last);
  // Every row anew (Show All Results, the language, the marks).
  void refresh();
  // The columns' widths from the widest value each can hold in this log.
  void fitColumns();
  void choose(int row);

  HandTable* table_ = nullptr;
  HandModel* model_ = nullptr;
  std::vector<results::Entry> entries_;
  int progressHand_ = -1;
  bool progressEnded_ = false;
  bool showAll_ = false;
  int currentHand_ = -1;
  std::vector<QString> marks_;
  std::vector<QString> lossMarks_;
};
