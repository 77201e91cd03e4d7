#include "window/record_status.h"

#include <QFontMetrics>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QResizeEvent>
#include <algorithm>
#include <string>

#include "texts/big5.h"
#include "draw/cue_facts.h"

namespace {

// A record's text as one line: control bytes (a tab, a stray carriage return) shown as
// spaces rather than breaking the bar.
QString oneLine(const std::string& utf8) {
  QString text = QString::fromUtf8(utf8);
  for (QChar& c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QChar(' ');
  }
  return text;
}

}  // namespace

RecordStatus::RecordStatus(QWidget* parent) : QStatusBar(parent), label_(new QLabel(this)) {
  setObjectName("recordStatus");
  setSizeGripEnabled(false);
  setContentsMargins(0, 0, 0, 0);
  label_->setObjectName("recordLine");
  label_->setTextFormat(Qt::PlainText);  // the log's text exactly, never markup
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label_->setFocusPolicy(Qt::NoFocus);
  addWidget(label_, 1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  followMenuFont();
}

void RecordStatus::followMenuFont() {
  // In the menu bar's corner the record reads as the menus do: a status bar's own font
  // is smaller, and there commas look like full stops and hanzi blur.
  const auto* bar = qobject_cast<const QMenuBar*>(parentWidget());
  if (bar == nullptr || label_->font() == bar->font()) return;
  label_->setFont(bar->font());
  elide();
  updateGeometry();
}

bool RecordStatus::event(QEvent* event) {
  const bool handled = QStatusBar::event(event);
  if (event->type() == QEvent::LayoutRequest) fillHeight();
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::Polish) {
    followMenuFont();
  }
  return handled;
}

void RecordStatus::showRecord(const Subject& subject) {
  const ReadLine read = lastReadLine(subject);
  if (read.number == 0) {
    showRecord(0, {});
  } else if (read.found) {
    showRecord(read.number, read.text);
  } else {
    showLineNumber(read.number);
  }
}

void RecordStatus::showRecord(std::uint64_t line, std::string_view big5) {
  if (line == 0) {
    setRecordText(QString());
    return;
  }
  setRecordText(tr("line %1: %2").arg(line).arg(oneLine(decodeBig5(big5))));
}

void RecordStatus::showLineNumber(std::uint64_t line) { setRecordText(tr("line %1").arg(line)); }

void RecordStatus::setRecordText(const QString& text) {
  text_ = text;
  label_->setToolTip(text);
  elide();
}

void RecordStatus::elide() {
  const QFontMetrics metrics(label_->font());
  label_->setText(metrics.elidedText(text_, Qt::ElideRight, std::max(0, label_->width())));
}

void RecordStatus::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  fillHeight();
}

void RecordStatus::fillHeight() {
  // The status bar's layout keeps a strip above and below its widgets for a size grip;
  // in a menu bar's corner that strip cut the record's descenders (commas read as full
  // stops) and squeezed its hanzi. The record takes the whole height instead.
  const QRect room = contentsRect();
  if (label_->isVisible() && label_->geometry() != QRect(label_->x(), room.y(), label_->width(), room.height())) {
    label_->setGeometry(label_->x(), room.y(), label_->width(), room.height());
  }
  elide();
}

QSize RecordStatus::sizeHint() const {
  const QFontMetrics metrics(label_->font());
  const auto* bar = qobject_cast<const QMenuBar*>(parentWidget());
  if (bar == nullptr) return {metrics.horizontalAdvance(QString(60, QChar('x'))), metrics.height()};
  // In the menu bar's corner it takes what the menus leave, and never pushes a menu
  // out of sight. The menus' widths are measured as the menu bar measures them (asking
  // the menu bar itself would ask this widget again).
  const QStyle* style = bar->style();
  QStyleOptionMenuItem option;
  option.initFrom(bar);
  option.menuItemType = QStyleOptionMenuItem::Normal;
  const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar);
  int used = 2 * (style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, bar) +
                  style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar));
  for (QAction* entry : bar->actions()) {
    if (!entry->isVisible()) continue;
    option.text = entry->text();
    const QSize text = bar->fontMetrics().size(Qt::TextShowMnemonic, entry->text());
    used += style->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, bar).width() + spacing;
  }
  constexpr int kGap = 24;  // between the last menu and the record
  return {std::max(0, bar->width() - used - kGap), metrics.height()};
}

QSize RecordStatus::minimumSizeHint() const { return {0, QFontMetrics(label_->font()).height()}; }
