/*
 * Collects problem lines and shows them in one label at the top of the window, made for the first
 * line and deleted when none is left. Lines about the log and lines about pictures sit in two
 * lists, so that loading another log drops the former and keeps the latter. The methods that
 * change a list finish through setText(), which rebuilds the text and hands the height difference
 * to the callback; place() then positions the label and its button.
 */
#include "window/problem_banner.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <iostream>
#include <utility>

#include "window/design_layout.h"

namespace {

// Dark red on pale red.
const QColor kBannerBackground(0xF8, 0xD7, 0xDA);
const QColor kBannerText(0x72, 0x1C, 0x24);

}  // namespace

ProblemBanner::ProblemBanner(QWidget& window, std::function<void(int change)> heightChanged)
    : window_(window), heightChanged_(std::move(heightChanged)) {}

void ProblemBanner::showProblem(const std::string& line) {
  std::cerr << line << '\n' << std::flush;
  // Set here and for missing pictures, not for a file change; clearLogLines() leaves it set.
  reported_ = true;
  logLines_.push_back(QString::fromStdString(line));
  setText();
}

void ProblemBanner::showMissingPictures(const std::vector<std::string>& names) {
  // front() below needs at least one name.
  if (names.empty()) return;
  const std::string first = names.front();
  const std::string line =
      names.size() == 1 ? "mahjong-replay: 1 picture could not be loaded (" + first + "); the table shows it blank"
                        : "mahjong-replay: " + std::to_string(names.size()) + " pictures could not be loaded (first: " +
                              first + "); the table shows blank tiles";
  std::cerr << line << '\n' << std::flush;
  reported_ = true;
  pictureLines_.push_back(QString::fromStdString(line));
  setText();
}

void ProblemBanner::showFileChange(const QString& line, const std::function<void()>& reload) {
  logLines_.push_back(line);
  setText();
  if (label_ == nullptr) return;
  if (reloadButton_ == nullptr) {
    // As a child of the label the button is deleted along with it, and the QPointer then reads
    // null; its position counts from the label's corner.
    reloadButton_ = new QPushButton(tr("Reload"), label_);
    reloadButton_->setObjectName("reloadButton");
    reloadButton_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(reloadButton_, &QPushButton::clicked, &window_, reload);
    reloadButton_->show();
  }
  // The banner's text keeps clear of the button, and a line of it is as tall as the button.
  const int gap = fromDesign(6);
  const int oneLine = label_->fontMetrics().height() + 2 * label_->margin();
  // Half of what one line lacks, rounded up, since it is added above and below: a button 24 high
  // with gaps of 6 needs 36, so a line of 28 gives (36 - 28 + 1) / 2 = 4 on each side.
  const int extra = std::max(0, (reloadButton_->sizeHint().height() + 2 * gap - oneLine + 1) / 2);
  label_->setContentsMargins(0, extra, reloadButton_->sizeHint().width() + 2 * gap, extra);
  setText();
}

void ProblemBanner::clearLogLines() {
  logLines_.clear();
  delete reloadButton_;
  if (label_ != nullptr) label_->setContentsMargins(0, 0, 0, 0);
  setText();
}

void ProblemBanner::setText() {
  // Measured while the label still holds its old text; a label not made yet counts as 0.
  const int before = height(window_.width());
  const QStringList lines = logLines_ + pictureLines_;
  if (lines.isEmpty()) {
    if (label_ == nullptr) return;
    delete label_;
    label_ = nullptr;
  } else {
    if (label_ == nullptr) {
      label_ = new QLabel(&window_);
      label_->setObjectName("banner");
      label_->setTextFormat(Qt::PlainText);  // file names are shown as they are
      label_->setWordWrap(true);
      label_->setMargin(fromDesign(6));
      label_->setFocusPolicy(Qt::NoFocus);
      label_->setAutoFillBackground(true);
      QPalette palette = label_->palette();
      palette.setColor(QPalette::Window, kBannerBackground);
      palette.setColor(QPalette::WindowText, kBannerText);
      label_->setPalette(palette);
    }
    label_->setText(lines.join('\n'));
    label_->raise();
    label_->show();
  }
  heightChanged_(height(window_.width()) - before);
}

int ProblemBanner::height(int width) const {
  if (label_ == nullptr) return 0;
  return std::max(label_->heightForWidth(width), label_->minimumSizeHint().height());
}

void ProblemBanner::place(int top, int width) {
  if (label_ != nullptr) label_->setGeometry(0, top, width, height(width));
  if (reloadButton_ != nullptr) {
    reloadButton_->resize(reloadButton_->sizeHint());
    // The label must have its new width by now, as the button is set from its right edge.
    reloadButton_->move(label_->width() - reloadButton_->width() - fromDesign(6), fromDesign(6));
  }
}

void ProblemBanner::raise() {
  if (label_ != nullptr) label_->raise();
}
