/*
 * Shows the hands of a log in a docked table that reveals results no further than playback has
 * come, unless told to show all. The dock owns the entries, the playback position and the marks;
 * its model keeps the number of rows announced to the view and builds each cell from the dock's
 * data on request. New entries or a new position are turned into row insertions, removals and
 * change signals, so the row count must change only between the model's begin and end calls.
 * Loading a log resets the position, which the caller then sets again. A double click or Enter on
 * a row comes back out as a signal with the chosen hand.
 */
#include "window/hand_list.h"

#include <QBrush>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <array>
#include <set>

#include "texts/big5.h"
#include "window/language.h"
#include "replay/subject.h"
#include "tiles/words.h"

namespace {

const QColor kCurrentBackground(255, 236, 160);

QString fromBig5(const std::string& bytes) { return QString::fromStdString(decodeBig5(bytes)); }

// "p2 ← p1" for each win, "p2 自摸" when self-drawn, joined by commas.
QString winnersText(const results::Entry& entry) {
  // With winners 2 and 3 both winning from seat 1 this gives "p2 ← p1, p3 ← p1". A win that names
  // no source seat in a hand not marked self-drawn shows the winner alone.
  QStringList parts;
  for (const results::Win& win : entry.wins) {
    if (win.from) {
      parts << seatName(win.winner) + QString::fromUtf8(" ← ") + seatName(*win.from);
    } else if (entry.ending == results::Ending::kSelfDrawn) {
      parts << seatName(win.winner) + QString::fromUtf8(" 自摸");
    } else {
      parts << seatName(win.winner);
    }
  }
  return parts.join(", ");
}

// The Tai cell's tooltip: each win's tai items, set apart, a line per winner.
QString taiItemsText(const results::Entry& entry) {
  QStringList lines;
  for (const results::Win& win : entry.wins) {
    // A win without items adds no line, so the tooltip may have fewer lines than the hand has
    // winners.
    const QStringList items = taiItems(win);
    if (!items.isEmpty()) lines << seatName(win.winner) + ": " + items.join(QString::fromUtf8("  ·  "));
  }
  return lines.join('\n');
}

// One part per win in the order winnersText uses, so the two cells can be read side by side. A win
// with no known value leaves its part empty rather than shifting the others.
QString taisText(const results::Entry& entry) {
  QStringList parts;
  for (const results::Win& win : entry.wins) parts << taiText(win);
  return parts.join(", ");
}

// The keys the list handles itself while it has the focus; other keys stay free for the window's
// shortcuts.
bool isListKey(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// Whether hand h holds a line at or after the cursor (turn t, line l): the next line a
// step would read there. Empty turn groups are passed over, as playback does.
bool nextLineOfHand(const GameLog& log, std::uint32_t h, std::uint32_t& t, std::uint32_t& l) {
  // The cursor is passed by reference and left on the line found, so that the caller can read it
  // and search on from there.
  if (t < log.turnGroupCount(h) && l < log.lineCount(h, t)) return true;
  t = log.nextFilledTurn(h, t + 1);
  l = 0;
  return t < log.turnGroupCount(h);
}

}  // namespace

// Returns a 0-based hand and whether its end has been reached. Once playback is over, the hand is
// one past the last entry, which makes every entry count as passed.
HandProgress handProgress(const Subject& subject, const std::vector<results::Entry>& entries, bool atEnd) {
  // Waiting for the next hand of a followed log, the last hand's end is where playback is.
  if (!atEnd && subject.waitingForMore() && subject.roundCount > 0 && subject.currRound >= subject.roundCount) {
    // With 5 rounds read and more expected this gives hand 4, ended, so the last hand stays the
    // current one while the log is followed.
    return {static_cast<int>(subject.roundCount) - 1, true};
  }
  if (atEnd || subject.currRound >= subject.roundCount) return {static_cast<int>(entries.size()), true};
  const std::uint32_t h = subject.currRound;
  // Playback can be in a hand that has no entry yet; it is then reported as still running.
  if (h >= entries.size()) return {static_cast<int>(h), false};
  // The hand's last step has been taken when the next step would read none of its lines:
  // a drawn-hand line is read together with the line after it.
  std::uint32_t t = subject.currTurn;
  // The search moves these copies, never the playback position itself.
  std::uint32_t l = subject.currLine;
  const GameLog& log = subject.logs;
  bool more = nextLineOfHand(log, h, t, l);
  if (more && Subject::split(log.line(h, t, l), ',').field(0) == words::kDrawnHand) {
    // Moving on may run past the end of the turn, so the search is repeated. A drawn-hand line
    // with nothing after it does not count as a line left to play.
    ++l;
    more = nextLineOfHand(log, h, t, l);
  }
  return {static_cast<int>(h), !more};
}

QString seatName(std::int32_t seat) { return QString("p%1").arg(seat); }

// These are free functions, so they name the "HandList" context explicitly to find the same
// translations as the dock's own tr() texts.
QString endingText(results::Ending ending) {
  switch (ending) {
    case results::Ending::kWin: return QCoreApplication::translate("HandList", "Win");
    case results::Ending::kSelfDrawn: return QCoreApplication::translate("HandList", "Self-drawn");
    case results::Ending::kDoubleWin: return QCoreApplication::translate("HandList", "Double win");
    case results::Ending::kDrawn: return QCoreApplication::translate("HandList", "Drawn (流局)");
    case results::Ending::kUnknown: return QCoreApplication::translate("HandList", "Unknown");
    case results::Ending::kNone: return QCoreApplication::translate("HandList", "Cut off");
  }
  return {};
}

// The win's own figure comes first and the total is the fallback. With neither the text is empty,
// which keeps an unknown value apart from 0.
QString taiText(const results::Win& win) {
  if (win.tai) return QString::number(*win.tai);
  if (win.totalTai) return QString::number(*win.totalTai);
  return {};
}

QStringList taiItems(const results::Win& win) {
  static const QRegularExpression spaces("\\s+");
  // Without a record there is no text to compare the summary with, so nothing is listed even if a
  // summary exists.
  if (!win.hasTaiRecord) return {};
  QStringList items = fromBig5(win.text).split(spaces, Qt::SkipEmptyParts);
  // The summary line's text is the record's with the dealer's run appended, which can
  // join the record's last item without a space.
  if (win.summaryText && win.summaryText->size() > win.text.size() && win.summaryText->starts_with(win.text)) {
    // For a record "A B" and a summary "A BC" the remainder is "C", giving the items A, B and C.
    // Splitting the whole summary instead would give "BC" as one item. The prefix is compared and
    // cut in the Big5 bytes, before decoding.
    items += fromBig5(win.summaryText->substr(win.text.size())).split(spaces, Qt::SkipEmptyParts);
  }
  return items;
}

// Only a gain needs a sign added: 5 becomes "+5", while 0 and -3 print as they are.
QString changeText(std::int64_t change) {
  return change > 0 ? QString("+%1").arg(change) : QString::number(change);
}

// The list takes the keyboard only when clicked: at start-up and after Tab the window's
// keys (Page Up/Down, Home, End) keep moving the replay.
HandTable::HandTable(QWidget* parent) : QTableView(parent) { setFocusPolicy(Qt::ClickFocus); }

bool HandTable::event(QEvent* event) {
  // Claim the list's own keys before the window's shortcuts see them.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored so that the keypad's Enter and arrows count too. With Ctrl, Shift
    // or Alt held the key is not claimed and can still act as a window shortcut.
    if (isListKey(key->key()) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press, which then
      // arrives in keyPressEvent.
      event->accept();
      return true;
    }
  }
  return QTableView::event(event);
}

void HandTable::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (currentIndex().isValid()) emit rowEntered(currentIndex().row());
    // Accepted even when no row is current, so that Enter does not travel on to the parent widget.
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

// The model holds a reference to the dock and no data of its own beyond the row count, so it must
// not outlive the dock.
HandModel::HandModel(const HandList& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

// The count announced to the view, which can be smaller than the number of entries. A valid parent
// has no rows because this is a flat table.
int HandModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int HandModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : HandList::kColumnCount; }

QVariant HandModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case HandList::kHand: return HandList::tr("Hand");
    case HandList::kWind: return HandList::tr("Wind");
    case HandList::kEnding: return HandList::tr("Ended");
    case HandList::kWinners: return HandList::tr("Winner");
    case HandList::kTai: return HandList::tr("Tai");
    // The last columns are one per seat, counted from kChange0: kChange0 + 2 is headed "p2".
    default: return section >= HandList::kChange0 && section < HandList::kColumnCount
                        ? QVariant(seatName(section - HandList::kChange0))
                        : QVariant();
  }
}

Qt::ItemFlags HandModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= rows_) return Qt::NoItemFlags;
  // The cut-off entry is greyed and cannot be chosen.
  return list_.entries_[static_cast<std::size_t>(index.row())].cutOff ? Qt::NoItemFlags
                                                                      : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant HandModel::data(const QModelIndex& index, int role) const {
  // The view is held to the announced rows, whereas cell() checks against the stored entries.
  if (!index.isValid() || index.row() >= rows_) return {};
  return cell(index.row(), index.column(), role);
}

// Also called directly by HandList::text, so it checks its own bounds and may be asked for a row
// that is not listed. The result columns stay empty for such a row.
QVariant HandModel::cell(int row, int column, int role) const {
  if (row < 0 || row >= static_cast<int>(list_.entries_.size()) || column < 0 || column >= HandList::kColumnCount) {
    return {};
  }
  const results::Entry& entry = list_.entries_[static_cast<std::size_t>(row)];
  // The mark lists are set separately from the entries and may be shorter; a row beyond their end
  // has no mark.
  const QString mark =
      static_cast<std::size_t>(row) < list_.marks_.size() ? list_.marks_[static_cast<std::size_t>(row)] : QString();
  const QString loss = static_cast<std::size_t>(row) < list_.lossMarks_.size()
                           ? list_.lossMarks_[static_cast<std::size_t>(row)]
                           : QString();
  switch (role) {
    case Qt::DisplayRole: {
      if (column == HandList::kHand) {
        const QString hand = entry.cutOff ? QString("(%1)").arg(entry.hand) : QString::number(entry.hand);
        // A cut-off hand 12 with both kinds of mark reads "(12) * !". fitColumns measures this
        // form, so the two must change together.
        return hand + (loss.isEmpty() ? "" : " *") + (mark.isEmpty() ? "" : " !");
      }
      // Hand number and wind come before the test on results, so the hand being played shows them
      // while its outcome stays blank.
      if (column == HandList::kWind) return entry.wind ? fromBig5(*entry.wind) : QString();
      if (!list_.showsResult(row)) return QString();
      if (column == HandList::kEnding) return endingText(entry.ending);
      if (column == HandList::kWinners) return winnersText(entry);
      if (column == HandList::kTai) return taisText(entry);
      // What remains is a seat's change column; the offset from kChange0 is the seat's index into
      // the changes.
      if (!entry.changes) return QString();
      return changeText((*entry.changes)[static_cast<std::size_t>(column - HandList::kChange0)]);
    }
    case Qt::ToolTipRole:
      if (column == HandList::kHand && !(mark.isEmpty() && loss.isEmpty())) {
        // When one of the two is empty the sum is simply the other; the line break is added only
        // when both have text.
        return mark.isEmpty() || loss.isEmpty() ? mark + loss : mark + '\n' + loss;
      }
      if (column == HandList::kTai && list_.showsResult(row)) {
        const QString items = taiItemsText(entry);
        return items.isEmpty() ? QVariant() : QVariant(items);
      }
      return {};
    case Qt::TextAlignmentRole:
      // Relies on the column order: Tai and the change columns after it hold numbers.
      return column >= HandList::kTai ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::FontRole:
      if (row == list_.currentHand_) {
        // The same bold font that fitColumns measures with, so the highlighted row still fits its
        // columns.
        QFont font = list_.table_->font();
        font.setBold(true);
        return font;
      }
      return {};
    case Qt::BackgroundRole:
      return row == list_.currentHand_ ? QVariant(QBrush(kCurrentBackground)) : QVariant();
    default:
      return {};
  }
}

HandList::HandList(QWidget* parent) : QDockWidget(tr("Hands"), parent) {
  // QMainWindow saves and restores dock positions by object name, so a state saved under another
  // name would not find this dock.
  setObjectName("handList");
  table_ = new HandTable(this);
  table_->setObjectName("handTable");
  model_ = new HandModel(*this, this);
  table_->setModel(model_);
  table_->verticalHeader()->hide();
  // Rows are as tall as a line of the bold font; nothing is measured row by row.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the table instead of walking through its cells.
  table_->setTabKeyNavigation(false);
  table_->setWordWrap(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(false);
  setWidget(table_);
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { choose(index.row()); });
  connect(table_, &HandTable::rowEntered, this, &HandList::choose);
  // Headers and ending texts are translated when they are read, so a change of language needs both
  // a reload of the cells and new column widths.
  onLanguageChange(this, [this] { refresh(); });
  fitColumns();
}

QString HandList::text(int row, int column) const { return model_->cell(row, column, Qt::DisplayRole).toString(); }

// Rows are revealed from the top without gaps, so a count is enough to describe them. At hand 3 of
// 10 entries this gives 4; past the end the clamp holds it to 10.
int HandList::listedCount() const {
  const int entries = static_cast<int>(entries_.size());
  if (showAll_) return entries;
  int count = std::clamp(progressHand_ + 1, 0, entries);
  // The row after the current hand can pass isListed only as a cut-off entry, once the hand before
  // it has ended.
  if (count < entries && isListed(count)) ++count;
  return count;
}

// Brings the announced rows in line with the current state, then reports first to last as changed.
// Callers must update the entries or the position beforehand, since listedCount() reads them. Rows
// are added and removed at the end only: from 4 to 6 inserts rows 4 and 5.
void HandList::relist(int first, int last) {
  const int rows = listedCount();
  if (rows > model_->rows_) {
    model_->beginInsertRows({}, model_->rows_, rows - 1);
    model_->rows_ = rows;
    model_->endInsertRows();
  } else if (rows < model_->rows_) {
    model_->beginRemoveRows({}, rows, model_->rows_ - 1);
    model_->rows_ = rows;
    model_->endRemoveRows();
  }
  // Callers may pass a range reaching past the listed rows. If nothing of it is left after
  // trimming, no change is signalled.
  first = std::max(first, 0);
  last = std::min(last, rows - 1);
  if (first <= last) emit model_->dataChanged(model_->index(first, 0), model_->index(last, kColumnCount - 1));
}

// A reset rather than a relist, because all rows may now hold other hands. The position returns to
// the start of hand 0 and no hand is highlighted until setProgress is called; the show-all setting
// is kept.
void HandList::setEntries(std::vector<results::Entry> entries) {
  model_->beginResetModel();
  entries_ = std::move(entries);
  progressHand_ = 0;
  progressEnded_ = false;
  currentHand_ = -1;
  model_->rows_ = listedCount();
  model_->endResetModel();
  fitColumns();
}

// Takes the full list, not just the new part: with 5 entries held and 7 given, entries 5 and 6 are
// appended. Those already held are neither compared nor replaced, and a list that is no longer
// than the present one does nothing.
void HandList::addEntries(const std::vector<results::Entry>& entries) {
  if (entries.size() <= entries_.size()) return;
  const int first = static_cast<int>(entries_.size());
  entries_.insert(entries_.end(), entries.begin() + static_cast<std::ptrdiff_t>(entries_.size()), entries.end());
  relist(first, static_cast<int>(entries_.size()) - 1);
  fitColumns();
}

void HandList::setProgress(int currentHand0, bool currentHandEnded) {
  if (currentHand0 != progressHand_ || currentHandEnded != progressEnded_) {
    // Only the rows between the old and the new position change their texts.
    const int first = std::min(progressHand_, currentHand0);
    // One row further than the later position, because a cut-off entry after it appears or
    // vanishes with that hand's end. Going from hand 3 to 5 reports rows 3 to 6, which relist
    // trims to those listed.
    const int last = std::max(progressHand_, currentHand0) + 1;
    progressHand_ = currentHand0;
    progressEnded_ = currentHandEnded;
    relist(first, last);
  }
  // Done even when the position is unchanged: after setEntries it is already hand 0, not ended,
  // but no hand is highlighted yet. Past the last entry the highlight is cleared.
  setCurrentHand(currentHand0 < static_cast<int>(entries_.size()) ? currentHand0 : -1);
}

void HandList::setShowAll(bool showAll) {
  if (showAll == showAll_) return;
  showAll_ = showAll;
  refresh();
}

bool HandList::isListed(int row) const {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return false;
  if (showAll_) return true;
  // A cut-off entry waits until the hand before it is over: at row 7 it appears when hand 6 has
  // ended or playback is beyond it. At row 0 nothing comes before it, so it is listed from the
  // start.
  if (entries_[row].cutOff) return row - 1 < progressHand_ || (row - 1 == progressHand_ && progressEnded_);
  return row <= progressHand_;
}

// The current hand is listed from its beginning, but its result waits for its end. A cut-off entry
// has no play to give away, so it shows its result as soon as it is listed.
bool HandList::showsResult(int row) const {
  if (!isListed(row)) return false;
  return showAll_ || row < progressHand_ || (row == progressHand_ && progressEnded_) || entries_[row].cutOff;
}

void HandList::setCurrentHand(int handIndex0) {
  const int rows = static_cast<int>(entries_.size());
  const int previous = currentHand_;
  // An index out of range or a cut-off entry becomes -1, meaning that no row is highlighted.
  currentHand_ = handIndex0 >= 0 && handIndex0 < rows && !entries_[handIndex0].cutOff ? handIndex0 : -1;
  if (currentHand_ == previous) return;
  // The old row must lose its bold font and background as the new one gains them; either may be -1
  // or not listed.
  for (int row : {previous, currentHand_}) {
    if (row >= 0 && row < model_->rows_) {
      emit model_->dataChanged(model_->index(row, 0), model_->index(row, kColumnCount - 1));
    }
  }
  if (currentHand_ >= 0 && currentHand_ < model_->rows_) {
    // Moving the view's current row does not emit handChosen, which comes from a double click or
    // Enter alone, so playback is not sent back to itself.
    table_->setCurrentIndex(model_->index(currentHand_, 0));
    revealCurrent();
  }
}

void HandList::revealCurrent() {
  if (currentHand_ >= 0 && currentHand_ < model_->rows_) table_->scrollTo(model_->index(currentHand_, 0));
}

void HandList::refresh() {
  model_->beginResetModel();
  model_->rows_ = listedCount();
  model_->endResetModel();
  fitColumns();
  // The reset has made the view forget its current row and may have moved its scroll position, so
  // both are set again.
  if (currentHand_ >= 0 && currentHand_ < model_->rows_) {
    table_->setCurrentIndex(model_->index(currentHand_, 0));
    revealCurrent();
  }
}

// Works over all entries, listed or not, so that columns do not jump as playback reveals more. It
// gathers maximum lengths first and then measures a few sample texts, which saves measuring the
// text of every cell.
void HandList::fitColumns() {
  // The widest value of each column in this log, from the largest numbers it holds and
  // the few texts a column can show; the bold font of the current row is the measure.
  std::uint32_t hand = 1;
  std::int64_t change = 0;
  std::int64_t tai = 0;
  std::size_t wins = 1;
  bool selfDrawn = false;
  std::set<std::string> winds;
  for (const results::Entry& entry : entries_) {
    hand = std::max(hand, entry.hand);
    // Keeps at most 16 different winds, so the number of texts to measure stays small however many
    // distinct values a log contains.
    if (entry.wind && winds.size() < 16) winds.insert(*entry.wind);
    wins = std::max(wins, entry.wins.size());
    selfDrawn = selfDrawn || entry.ending == results::Ending::kSelfDrawn;
    for (const results::Win& win : entry.wins) tai = std::max<std::int64_t>(tai, taiText(win).size());
    if (entry.changes) {
      for (std::int64_t c : *entry.changes) change = std::max<std::int64_t>(change, changeText(c).size());
    }
  }
  QFont bold = table_->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  const QFontMetrics header(table_->horizontalHeader()->font());
  // The style's margin on both sides plus the width of two digits, so that texts do not touch
  // their neighbours.
  const int pad = 2 * table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + metrics.horizontalAdvance("00");
  std::array<QStringList, kColumnCount> samples;
  samples[kHand] << QString("(%1) * !").arg(hand);
  for (const std::string& wind : winds) samples[kWind] << fromBig5(wind);
  // All endings are measured, including those this log lacks, so a later entry with another ending
  // needs no wider column.
  for (results::Ending ending : {results::Ending::kWin, results::Ending::kSelfDrawn, results::Ending::kDoubleWin,
                                 results::Ending::kDrawn, results::Ending::kUnknown, results::Ending::kNone}) {
    samples[kEnding] << endingText(ending);
  }
  QStringList winner{QString::fromUtf8("p0 ← p0")};
  if (selfDrawn) winner = QStringList{QString::fromUtf8("p0 自摸")} + winner;
  QString widestWinner;
  for (const QString& w : winner) {
    // Which form is wider depends on the font, so both are measured; the self-drawn one takes part
    // only if the log has such a hand.
    if (metrics.horizontalAdvance(w) > metrics.horizontalAdvance(widestWinner)) widestWinner = w;
  }
  QStringList winners;
  QStringList tais;
  for (std::size_t i = 0; i < wins; ++i) {
    winners << widestWinner;
    // Numbers are stood for by a run of eights of the greatest length: two wins with values of up
    // to two digits give "88, 88". The lower bound of 1 keeps room for a digit when no value is
    // known.
    tais << QString(static_cast<int>(std::max<std::int64_t>(tai, 1)), QChar('8'));
  }
  samples[kWinners] << winners.join(", ");
  samples[kTai] << tais.join(", ");
  for (int seat = 0; seat < 4; ++seat) {
    // The length in change includes the sign, so one is taken off for it: "+120" has 4 characters
    // and is measured as "+888".
    samples[kChange0 + seat] << "+" + QString(static_cast<int>(std::max<std::int64_t>(change - 1, 1)), QChar('8'));
  }
  for (int column = 0; column < kColumnCount; ++column) {
    int width = header.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString());
    for (const QString& sample : samples[column]) width = std::max(width, metrics.horizontalAdvance(sample));
    width += pad;
    if (table_->columnWidth(column) != width) table_->setColumnWidth(column, width);
  }
  const int height = metrics.height() + 2 * table_->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, table_) + 2;
  if (table_->verticalHeader()->defaultSectionSize() != height) table_->verticalHeader()->setDefaultSectionSize(height);
}

// The marks appear in the hand column alone, as a sign and a tooltip, so only that column is
// reported. The widths need no new fit because the hand sample already has room for both signs.
void HandList::setMarks(std::vector<QString> marks) {
  marks_ = std::move(marks);
  if (model_->rows_ > 0) emit model_->dataChanged(model_->index(0, kHand), model_->index(model_->rows_ - 1, kHand));
}

void HandList::setLossMarks(std::vector<QString> marks) {
  lossMarks_ = std::move(marks);
  if (model_->rows_ > 0) emit model_->dataChanged(model_->index(0, kHand), model_->index(model_->rows_ - 1, kHand));
}

// Both ways of choosing a row end here. The test is repeated because a double click reports a row
// without regard to whether it may be chosen; a cut-off entry is ignored. The row sent on is the
// 0-based hand index.
void HandList::choose(int row) {
  if (!isListed(row) || entries_[row].cutOff) return;
  emit handChosen(row);
}
