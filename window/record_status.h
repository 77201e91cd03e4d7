#pragma once
// The record at hand: a status bar that shows the log line the last step read, as
// "line N: <its text in UTF-8>", so that the user sees exactly what their program wrote.
// It sits in the right corner of the window's menu bar, so that the table keeps its
// size. Other parts of the window may show a passing message on it (showMessage); the
// record comes back when the message is cleared.

#include <QStatusBar>
#include <cstdint>
#include <string_view>

class QLabel;
class Subject;

class RecordStatus : public QStatusBar {
  Q_OBJECT

 public:
  explicit RecordStatus(QWidget* parent = nullptr);

  // The line the engine read last; empty before any.
  void showRecord(const Subject& subject);
  // Line `line` (1-based) with its Big5 bytes; 0 shows nothing.
  void showRecord(std::uint64_t line, std::string_view big5);
  // Line `line` whose text could not be found again.
  void showLineNumber(std::uint64_t line);

  // What the record label shows, in full (the label elides it to its width).
  const QString& recordText() const { return text_; }
  QLabel* recordLabel() const { return label_; }

  // No taller than a menu entry, so the menu bar keeps its height.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The record label takes the menu bar's font when it sits in one.
  void followMenuFont();
  // The record label over the bar's whole height.
  void fillHeight();
  void setRecordText(const QString& text);
  void elide();

  QLabel* label_;
  QString text_;
};
