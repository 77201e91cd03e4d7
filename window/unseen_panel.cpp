/*
 * Counts, for one seat, the copies of each playing tile it cannot see, and shows them under small
 * tile pictures. refresh stores a reading of the table; count works on that stored reading, so
 * setSeat or a change of language can count again without the engine. The constructor builds the
 * labels once, and count then just updates them.
 */
#include "window/unseen_panel.h"

#include <QGridLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include "analysis/table_reading.h"
#include "window/language.h"
#include "window/waits_view.h"
#include "replay/subject.h"
#include "tiles/tiles.h"

namespace {

// A tile's picture at the panel's size.
constexpr int kTileWidth = 20;
constexpr int kTileHeight = 2 * kTileWidth;
constexpr int kCodePixels = 9;  // the code of a tile without a picture

}  // namespace

UnseenPanel::UnseenPanel(QWidget* parent) : QDockWidget(tr("Unseen Tiles"), parent) {
  setObjectName("unseenTilesDock");
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  caption_ = new QLabel(body);
  caption_->setObjectName("unseenCaption");
  column->addWidget(caption_);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(1);
  for (std::size_t kind = 0; kind < countLabels_.size(); ++kind) {
    // Nine to a row: each suit on a row of its own, then the dragons and the winds.
    const int row = 2 * static_cast<int>(kind < 27 ? kind / 9 : 3);
    // Kind 12 goes to row 2, column 3 and kind 29 to row 6, column 2; each count sits in the odd
    // row below its picture.
    const int col = static_cast<int>(kind < 27 ? kind % 9 : kind - 27);
    auto* picture = new QLabel(body);
    pictureLabels_[kind] = picture;
    picture->setAlignment(Qt::AlignCenter);
    picture->setToolTip(QString::fromLatin1(tiles::kCodes[kind].data(), 2));
    grid->addWidget(picture, row, col);
    auto* count = new QLabel(body);
    count->setObjectName(QStringLiteral("unseen") + QString::fromLatin1(tiles::kCodes[kind].data(), 2));
    count->setAlignment(Qt::AlignCenter);
    grid->addWidget(count, row + 1, col);
    countLabels_[kind] = count;
  }
  column->addLayout(grid);
  column->addStretch(1);
  setWidget(body);
  // Fills the labels before the first refresh, on an empty table; a count needs the labels, so it
  // comes after the loop.
  count();
  onLanguageChange(this, [this] { count(); });
}

void UnseenPanel::setSeat(int seat) {
  seat_ = seat;
  count();
}

void UnseenPanel::refresh(const Subject& subject) {
  table_ = analysis::readTable(subject);
  loggedBottom_ = subject.seats[0];
  count();
}

void UnseenPanel::count() {
  const int seat = seat_ >= 0 && seat_ <= 3 ? seat_ : loggedBottom_;
  countedSeat_ = seat;
  counts_ = analysis::unseenTiles(table_, seat);
  // The table's tile folder may have changed since.
  if (TilePictures::shared().generation() != pictures_) {
    // The generation rises when the tile folder differs from the one last read, so the pixmaps are
    // built again then and not after each step.
    pictures_ = TilePictures::shared().generation();
    for (std::size_t kind = 0; kind < pictureLabels_.size(); ++kind) pictureLabels_[kind]->setPixmap(smallTilePixmap(kind, kTileWidth, kTileHeight, kCodePixels));
  }
  caption_->setText(tr("Not seen by p%1").arg(seat));
  for (std::size_t kind = 0; kind < counts_.size(); ++kind) {
    QLabel* label = countLabels_[kind];
    label->setText(QString::number(counts_[kind]));
    // Kinds with no copy left stand out.
    const bool none = counts_[kind] == 0;
    // A label without the property reads as false. The style sheet is set just when a count
    // reaches or leaves 0: going from 1 to 0 turns it red, 0 to 0 leaves it alone.
    if (label->property("none").toBool() != none) {
      label->setProperty("none", none);
      label->setStyleSheet(none ? QStringLiteral("color: #b00000; font-weight: bold") : QString());
    }
  }
}

void refreshAnalysis(WaitsView* waits, UnseenPanel* unseen, const Subject& subject) {
  if (waits != nullptr) waits->refresh(subject);
  if (unseen != nullptr) unseen->refresh(subject);
}

void followBottomSeat(WaitsView* waits, UnseenPanel* unseen, int seat, bool othersHidden) {
  if (waits != nullptr) {
    waits->setBottomSeat(seat);
    waits->setOthersHidden(othersHidden);
  }
  if (unseen != nullptr) unseen->setSeat(seat);
}
