/*
 * Shows the hands of a log as a table and tells the window when one is chosen. handProgress turns
 * the replay's cursor into a hand index and an ended flag; setProgress stores them, and isListed
 * and showsResult use them to hide hands not yet reached and results not yet played, unless
 * everything is to be shown. Row numbers equal indices into entries_, so unlisted rows are hidden
 * and not removed. Changes to progress, marks or the show-all setting go through refreshRows,
 * which rewrites the cells from the stored entries.
 */
#include "app/hand_list.h"

#include <QBrush>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStringList>

#include "app/big5.h"
#include "app/language.h"
#include "replay/subject.h"
#include "tiles/words.h"

namespace {

const QColor kCurrentBackground(255, 236, 160);

QString fromBig5(const std::string& bytes) { return QString::fromStdString(decodeBig5(bytes)); }

// "p2 ← p1" for each win, "p2 自摸" when self-drawn, joined by commas.
QString winnersText(const results::Entry& entry) {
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
    const QStringList items = taiItems(win);
    // A win without tai items adds no line, so the text is empty when no win has them, and the
    // cell gets no tooltip.
    if (!items.isEmpty()) lines << seatName(win.winner) + ": " + items.join(QString::fromUtf8("  ·  "));
  }
  return lines.join('\n');
}

QString taisText(const results::Entry& entry) {
  QStringList parts;
  for (const results::Win& win : entry.wins) parts << taiText(win);
  return parts.join(", ");
}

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
  // The cursor may stand just past a turn's last line. In that case t and l are moved to the next
  // filled turn, so the caller can go on from the line found.
  if (t < log.turnGroupCount(h) && l < log.lineCount(h, t)) return true;
  t = log.nextFilledTurn(h, t + 1);
  l = 0;
  return t < log.turnGroupCount(h);
}

}  // namespace

HandProgress handProgress(const Subject& subject, const std::vector<results::Entry>& entries, bool atEnd) {
  // Waiting for the next hand of a followed log, the last hand's end is where playback is.
  if (!atEnd && subject.waitingForMore() && subject.roundCount > 0 && subject.currRound >= subject.roundCount) {
    // currRound is already past the last hand here; with 5 hands this gives index 4, ended, so the
    // last hand stays the current one.
    return {static_cast<int>(subject.roundCount) - 1, true};
  }
  // The index is one past the last entry, so each row counts as played and setProgress marks none
  // as current.
  if (atEnd || subject.currRound >= subject.roundCount) return {static_cast<int>(entries.size()), true};
  const std::uint32_t h = subject.currRound;
  // The log can hold a hand that has no entry yet; there is no row whose result could be shown.
  if (h >= entries.size()) return {static_cast<int>(h), false};
  // The hand's last step has been taken when the next step would read none of its lines:
  // a drawn-hand line is read together with the line after it.
  std::uint32_t t = subject.currTurn;
  std::uint32_t l = subject.currLine;
  const GameLog& log = subject.logs;
  bool more = nextLineOfHand(log, h, t, l);
  // With the cursor on a drawn-hand line at index 7 of 8 and no filled turn after it, l becomes 8,
  // nothing is left and the hand has ended. With a ninth line the hand is still going on.
  if (more && Subject::split(log.line(h, t, l), ',').field(0) == words::kDrawnHand) {
    ++l;
    more = nextLineOfHand(log, h, t, l);
  }
  return {static_cast<int>(h), !more};
}

QString seatName(std::int32_t seat) { return QString("p%1").arg(seat); }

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

QString taiText(const results::Win& win) {
  // The win's own tai goes before the total; with neither, the cell stays empty.
  if (win.tai) return QString::number(*win.tai);
  if (win.totalTai) return QString::number(*win.totalTai);
  return {};
}

QStringList taiItems(const results::Win& win) {
  static const QRegularExpression spaces("\\s+");
  if (!win.hasTaiRecord) return {};
  QStringList items = fromBig5(win.text).split(spaces, Qt::SkipEmptyParts);
  // The summary line's text is the record's with the dealer's run appended, which can
  // join the record's last item without a space.
  if (win.summaryText && win.summaryText->size() > win.text.size() && win.summaryText->starts_with(win.text)) {
    // Splitting the added part on its own keeps it apart: the record "ab cd" with the summary "ab
    // cdef" gives ab, cd and ef, where splitting the whole summary would give cdef.
    items += fromBig5(win.summaryText->substr(win.text.size())).split(spaces, Qt::SkipEmptyParts);
  }
  return items;
}

QString changeText(std::int64_t change) {
  // Only a gain needs a sign added: a loss brings its own minus, and zero is plain 0.
  return change > 0 ? QString("+%1").arg(change) : QString::number(change);
}

// The list takes the keyboard only when clicked: at start-up and after Tab the window's
// keys (Page Up/Down, Home, End) keep moving the replay.
HandTable::HandTable(QWidget* parent) : QTableWidget(parent) { setFocusPolicy(Qt::ClickFocus); }

bool HandTable::event(QEvent* event) {
  // Claim the list's own keys before the window's shortcuts see them.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad keys carry KeypadModifier, so it is masked out. With Ctrl, Shift or Alt held the key
    // is not claimed and can still be a window shortcut.
    if (isListKey(key->key()) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // Accepting a ShortcutOverride makes Qt send the key on as an ordinary key press, which
      // keyPressEvent then handles.
      event->accept();
      return true;
    }
  }
  return QTableWidget::event(event);
}

void HandTable::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // currentRow() is -1 when no cell is current. Whether the row may be chosen is left to
    // HandList::choose.
    if (currentRow() >= 0) emit rowEntered(currentRow());
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

HandList::HandList(QWidget* parent) : QDockWidget(tr("Hands"), parent) {
  setObjectName("handList");
  table_ = new HandTable(this);
  table_->setObjectName("handTable");
  table_->setColumnCount(kColumnCount);
  QStringList headers{tr("Hand"), tr("Wind"), tr("Ended"), tr("Winner"), tr("Tai")};
  for (int seat = 0; seat < 4; ++seat) headers << seatName(seat);
  table_->setHorizontalHeaderLabels(headers);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab then leaves the table instead of moving from cell to cell.
  table_->setTabKeyNavigation(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setWidget(table_);
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
  connect(table_, &HandTable::rowEntered, this, &HandList::choose);
  onLanguageChange(this, [this] { refresh(); });
}

void HandList::setEntries(std::vector<results::Entry> entries) {
  entries_ = std::move(entries);
  // Progress belongs to the former entries, so it starts again at the first hand; the caller gives
  // the real position through setProgress.
  progressHand_ = 0;
  progressEnded_ = false;
  currentHand_ = -1;
  table_->clearContents();
  table_->setRowCount(static_cast<int>(entries_.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    // Each cell gets its item before refresh(), because refreshRows and setCurrentHand use
    // table_->item() without testing for null.
    for (int column = 0; column < kColumnCount; ++column) table_->setItem(row, column, new QTableWidgetItem);
  }
  refresh();
}

void HandList::addEntries(const std::vector<results::Entry>& entries) {
  const int first = table_->rowCount();
  // `entries` is the whole list, not just the new part: with 5 held and 7 given, those at 5 and 6
  // are appended. A shorter list changes nothing.
  if (entries.size() < entries_.size()) return;
  entries_.insert(entries_.end(), entries.begin() + static_cast<std::ptrdiff_t>(entries_.size()), entries.end());
  table_->setRowCount(static_cast<int>(entries_.size()));
  for (int row = first; row < table_->rowCount(); ++row) {
    for (int column = 0; column < kColumnCount; ++column) table_->setItem(row, column, new QTableWidgetItem);
  }
  refreshRows(first);
}

void HandList::setProgress(int currentHand0, bool currentHandEnded) {
  progressHand_ = currentHand0;
  progressEnded_ = currentHandEnded;
  refresh();
  // handProgress may give an index equal to the number of entries; -1 then clears the highlight.
  setCurrentHand(currentHand0 < static_cast<int>(entries_.size()) ? currentHand0 : -1);
}

void HandList::setShowAll(bool showAll) {
  showAll_ = showAll;
  refresh();
}

bool HandList::isListed(int row) const {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return false;
  if (showAll_) return true;
  // A cut-off entry appears once the hand before it has ended: row 5 is listed when progress is
  // past hand 4, or at hand 4 with its end reached.
  if (entries_[row].cutOff) return row - 1 < progressHand_ || (row - 1 == progressHand_ && progressEnded_);
  return row <= progressHand_;
}

bool HandList::showsResult(int row) const {
  if (!isListed(row)) return false;
  // The current hand is listed from its start, but its result waits for its end. A cut-off entry
  // shows its ending as soon as it is listed.
  return showAll_ || row < progressHand_ || (row == progressHand_ && progressEnded_) || entries_[row].cutOff;
}

void HandList::setCurrentHand(int handIndex0) {
  const int rows = table_->rowCount();
  const int previous = currentHand_;
  currentHand_ = handIndex0 >= 0 && handIndex0 < rows && !entries_[handIndex0].cutOff ? handIndex0 : -1;
  // Only the row losing the highlight and the row gaining it are restyled; -1 stands for no row
  // and is skipped.
  for (int row : {previous, currentHand_}) {
    if (row < 0 || row >= rows) continue;
    for (int column = 0; column < kColumnCount; ++column) {
      QTableWidgetItem* item = table_->item(row, column);
      QFont font = item->font();
      font.setBold(row == currentHand_);
      item->setFont(font);
      item->setBackground(row == currentHand_ ? QBrush(kCurrentBackground) : QBrush());
    }
  }
  // Progress is set again and again within one hand. Moving the selection only when the hand
  // changes leaves the user's own selection and scrolling alone in between.
  if (currentHand_ >= 0 && currentHand_ != previous) {
    table_->setCurrentCell(currentHand_, 0);
    table_->scrollToItem(table_->item(currentHand_, 0));
  }
}

void HandList::refresh() { refreshRows(0); }

void HandList::refreshRows(int first) {
  for (int row = first; row < table_->rowCount(); ++row) {
    const results::Entry& entry = entries_[row];
    const bool result = showsResult(row);
    // The cells start empty, so stepping back before a hand's end blanks a result written earlier.
    QStringList cells(kColumnCount);
    cells[kHand] = entry.cutOff ? QString("(%1)").arg(entry.hand) : QString::number(entry.hand);
    if (entry.wind) cells[kWind] = fromBig5(*entry.wind);
    // marks_ may be shorter than the table, and rows beyond it count as unmarked.
    const QString mark = static_cast<std::size_t>(row) < marks_.size() ? marks_[row] : QString();
    if (!mark.isEmpty()) cells[kHand] += " !";
    table_->item(row, kHand)->setToolTip(mark);
    table_->item(row, kTai)->setToolTip(result ? taiItemsText(entry) : QString());
    if (result) {
      cells[kEnding] = endingText(entry.ending);
      cells[kWinners] = winnersText(entry);
      cells[kTai] = taisText(entry);
      if (entry.changes) {
        for (int seat = 0; seat < 4; ++seat) cells[kChange0 + seat] = changeText((*entry.changes)[seat]);
      }
    }
    for (int column = 0; column < kColumnCount; ++column) {
      QTableWidgetItem* item = table_->item(row, column);
      item->setText(cells[column]);
      if (column >= kTai) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The cut-off entry is greyed and cannot be chosen.
      item->setFlags(entry.cutOff ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    table_->setRowHidden(row, !isListed(row));
  }
}

void HandList::setMarks(std::vector<QString> marks) {
  marks_ = std::move(marks);
  refresh();
}

void HandList::choose(int row) {
  // isListed also checks the range, so it must come before entries_[row] is read. Double clicks
  // and Return both arrive here.
  if (!isListed(row) || entries_[row].cutOff) return;
  emit handChosen(row);
}
