/*
 * Draws the window's 32 x 32 icon in code, so no picture file is needed: a cream rounded tile over
 * a green one set slightly right and down, with a blue-rimmed red disc.
 */
#include "window/window_icon.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QPixmap>

QIcon windowIcon32() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2E, 0x6B, 0x3A));
  painter.drawRoundedRect(QRectF(6, 2, 22, 29), 4, 4);
  painter.setBrush(QColor(0xF5, 0xF0, 0xDC));
  painter.setPen(QPen(QColor(0x8A, 0x80, 0x66), 1));
  painter.drawRoundedRect(QRectF(4.5, 1.5, 21, 27), 4, 4);
  painter.setPen(QPen(QColor(0x1F, 0x4E, 0x9C), 2.5));
  painter.setBrush(QColor(0xC8, 0x1E, 0x1E));
  painter.drawEllipse(QPointF(15, 15), 7, 7);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xF5, 0xF0, 0xDC));
  painter.drawEllipse(QPointF(15, 15), 2, 2);
  // Painting must end before the pixmap is copied into the icon.
  painter.end();
  return QIcon(pixmap);
}
