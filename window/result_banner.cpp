/*
 * Turns a hand's result into text and shows it on a label centred over the table. resultText()
 * builds the whole text and needs no widget. showResult() takes the text and size through
 * setResult(), then places, shows and raises the label, while setResult() alone leaves its
 * visibility as it was. The rectangle given to placeIn() is kept for the results that follow.
 */
#include "window/result_banner.h"

#include <QCoreApplication>
#include <QStringList>

#include "texts/big5.h"
#include "window/hand_list.h"

namespace {

QString fromBig5(const std::string& bytes) { return QString::fromStdString(decodeBig5(bytes)); }

QString winLine(const results::Entry& entry, const results::Win& win) {
  QString line = QCoreApplication::translate("ResultBanner", "%1 wins").arg(seatName(win.winner));
  // The plain wording stands when the entry names no loser and the hand was not self-drawn.
  if (win.from) {
    line = QCoreApplication::translate("ResultBanner", "%1 wins from %2").arg(seatName(win.winner), seatName(*win.from));
  } else if (entry.ending == results::Ending::kSelfDrawn) {
    line = QCoreApplication::translate("ResultBanner", "%1 wins self-drawn (自摸)").arg(seatName(win.winner));
  }
  const QString tai = taiText(win);
  // Without a tai text the line ends after the winner, with no colon.
  if (!tai.isEmpty()) line += QString::fromUtf8(": %1 台").arg(tai);
  // The tai record's items on a line under the win, each set apart.
  const QStringList items = taiItems(win);
  if (!items.isEmpty()) line += "\n" + items.join(QString::fromUtf8("  ·  "));
  return line;
}

}  // namespace

QString resultText(const results::Entry& entry) {
  QStringList lines;
  QString title = QString::fromUtf8("第 %1 局").arg(entry.hand);
  if (entry.wind) title += " " + fromBig5(*entry.wind);
  lines << title;
  switch (entry.ending) {
    case results::Ending::kDrawn: lines << QString::fromUtf8("流局"); break;
    case results::Ending::kUnknown: lines << QCoreApplication::translate("ResultBanner", "No win recorded"); break;
    case results::Ending::kNone:
      lines << QCoreApplication::translate("ResultBanner", "Cut off: the log ends before this hand does");
      break;
    // Any other ending lists its wins, so a hand with two winners gets a winLine() for each.
    default:
      for (const results::Win& win : entry.wins) lines << winLine(entry, win);
  }
  if (entry.changes) {
    QStringList changes;
    for (int seat = 0; seat < 4; ++seat) changes << seatName(seat) + " " + changeText((*entry.changes)[seat]);
    lines << changes.join("   ");
  }
  return lines.join('\n');
}

ResultBanner::ResultBanner(QWidget* parent) : QLabel(parent) {
  setObjectName("resultBanner");
  setAlignment(Qt::AlignCenter);
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setMargin(12);
  setAutoFillBackground(true);
  // Clicks on the banner reach the widget beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setStyleSheet("QLabel#resultBanner { background: rgba(255, 250, 225, 235); color: black;"
                " border: 2px solid rgb(150, 110, 20); border-radius: 6px; font-size: 15pt; }");
  // Hidden explicitly, because showing a parent also shows those children that were not;
  // shownHand() relies on the hidden state to return 0.
  QLabel::hide();
}

void ResultBanner::setResult(const results::Entry& entry) {
  hand_ = entry.hand;
  setText(resultText(entry));
  adjustSize();
}

void ResultBanner::showResult(const results::Entry& entry) {
  setResult(entry);
  reposition();
  show();
  raise();
}

void ResultBanner::placeIn(const QRect& area) {
  area_ = area;
  reposition();
}

void ResultBanner::reposition() {
  // Until placeIn() gives a valid rectangle the parent's own is used; with neither, the label
  // stays where it is.
  const QRect area = area_.isValid() ? area_ : (parentWidget() ? parentWidget()->rect() : QRect());
  if (!area.isValid()) return;
  // A text larger than the area is cut to it, so the banner stays within the table.
  QSize size = sizeHint().boundedTo(area.size());
  resize(size);
  move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}
