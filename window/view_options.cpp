/*
 * Keeps the choices of how the table is looked at in checkable menu entries, which are the state
 * itself: view() reads them into a TableView whenever one is needed, and load and save carry them
 * from and to the settings. A change runs through changed(), which first moves the seat texts to
 * their new edges and then calls the owner's callback. The texts are kept apart in table order,
 * since the labels hold them in the order shown.
 */
#include "window/view_options.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QWidget>

#include "window/window_engine.h"
#include "gl/texture_app.h"
#include "replay/subject.h"

namespace {

QAction* checkable(QWidget* window, QMenu* menu, const char* name, const QString& text, const QString& tip,
                   bool on) {
  auto* entry = new QAction(text, window);
  entry->setObjectName(QString::fromLatin1(name));
  entry->setCheckable(true);
  entry->setChecked(on);
  entry->setToolTip(tip);
  entry->setStatusTip(tip);
  menu->addAction(entry);
  return entry;
}

}  // namespace

ViewOptions::ViewOptions(QWidget* window, QMenu* menu, const std::array<QLabel*, 4>& seatLabels,
                         std::function<void()> onChange)
    : QObject(window), labels_(seatLabels), changed_(std::move(onChange)) {
  const TableView defaults = TableView::defaultCues();
  menu->addSeparator();
  lastDiscard_ = checkable(window, menu, "actionLastDiscard", tr("Last D&iscard"),
                           tr("Tint the latest discard while nobody has claimed it"), defaults.lastDiscard);
  seatToAct_ = checkable(window, menu, "actionSeatToAct", tr("S&eat to Act"), tr("Mark the wind of the seat whose move comes next"),
                         defaults.seatToAct);
  fadedClaims_ = checkable(window, menu, "actionFadedClaims", tr("Faded Clai&ms"),
                           tr("Leave a claimed discard in its pile, drawn pale"), defaults.fadedClaims);
  readySeats_ = checkable(window, menu, "actionReadySeats", tr("&Ready Seats"),
                          tr("Mark the hand of each seat that declared ready"), defaults.readySeats);

  QMenu* bottom = menu->addMenu(tr("&Bottom Seat"));
  bottom->setObjectName("menuBottomSeat");
  bottomGroup_ = new QActionGroup(this);
  bottomGroup_->setExclusive(true);
  // Five entries for seats -1 to 3; seat -1 takes slot 0 of bottom_, seat 3 slot 4. The number
  // stored as data is what view() reads back.
  for (int seat = -1; seat < 4; ++seat) {
    const QString name = seat < 0 ? QString("actionBottomSeatAsLogged") : QString("actionBottomSeat%1").arg(seat);
    const QString text = seat < 0 ? tr("As &Logged") : QString("p&%1").arg(seat);
    const QString tip = seat < 0 ? tr("Each seat where the log places it")
                                 : tr("Turn the table so that seat %1 sits at the bottom").arg(seat);
    auto* entry = new QAction(text, window);
    entry->setObjectName(name);
    entry->setCheckable(true);
    entry->setChecked(seat == defaults.bottomSeat);
    entry->setStatusTip(tip);
    entry->setToolTip(tip);
    entry->setData(seat);
    bottomGroup_->addAction(entry);
    bottom->addAction(entry);
    bottom_[static_cast<std::size_t>(seat + 1)] = entry;
  }
  hideOtherHands_ = checkable(window, menu, "actionHideOtherHands", tr("Hide &Other Hands"),
                              tr("Draw the other seats' hands face down, as the bottom seat sees them"),
                              defaults.hideOtherHands);

  // Connected after the entries got their default states, so building the menu does not run the
  // callback.
  for (QAction* entry : {lastDiscard_, seatToAct_, fadedClaims_, readySeats_, hideOtherHands_}) {
    connect(entry, &QAction::toggled, this, [this] { changed(); });
  }
  // triggered and not toggled: a switch of seat unchecks one entry and checks another, which would
  // run changed() twice.
  connect(bottomGroup_, &QActionGroup::triggered, this, [this] { changed(); });
}

TableView ViewOptions::view() const {
  TableView view;
  view.lastDiscard = lastDiscard_->isChecked();
  view.seatToAct = seatToAct_->isChecked();
  view.fadedClaims = fadedClaims_->isChecked();
  view.readySeats = readySeats_->isChecked();
  view.hideOtherHands = hideOtherHands_->isChecked();
  // Always on in the window: the banner names the win, the table shows its tile.
  view.winningTile = true;
  const QAction* bottom = bottomGroup_->checkedAction();
  view.bottomSeat = bottom != nullptr ? bottom->data().toInt() : -1;
  return view;
}

// The labels must hold the texts in position order when this is called. With the table turned, a
// second call without fresh texts would store the moved order as the logged one.
void ViewOptions::seatTextsSet() {
  for (std::size_t i = 0; i < labels_.size(); ++i) logged_[i] = labels_[i]->text();
  haveTexts_ = true;
  placeSeatTexts();
}

// Nothing to place before the first texts or without an engine. A text goes to the label of the
// edge that shownEdge gives for its position: if position 2 is drawn at edge 0, logged_[2] goes to
// the bottom label.
void ViewOptions::placeSeatTexts() {
  if (!haveTexts_ || morvane::morvane == nullptr) return;
  const int bottom = bottomPosition(*morvane::morvane, view());
  for (int position = 0; position < 4; ++position) {
    QLabel* label = labels_[static_cast<std::size_t>(shownEdge(position, bottom))];
    const QString& text = logged_[static_cast<std::size_t>(position)];
    if (label->text() != text) label->setText(text);
  }
}

// The labels come first, so the callback lays them out with their final texts. An empty callback
// is skipped, since calling one throws.
void ViewOptions::changed() {
  placeSeatTexts();
  if (changed_) changed_();
}

void ViewOptions::drawTable(const Subject& subject) {
  ::drawTable(subject, view(), tracker_.facts(subject), TextureApp::pictures());
}

void ViewOptions::load(const QSettings& settings) {
  // Signals stay on: the labels and the table follow what is read.
  lastDiscard_->setChecked(settings.value("view/lastDiscard", lastDiscard_->isChecked()).toBool());
  seatToAct_->setChecked(settings.value("view/seatToAct", seatToAct_->isChecked()).toBool());
  fadedClaims_->setChecked(settings.value("view/fadedClaims", fadedClaims_->isChecked()).toBool());
  readySeats_->setChecked(settings.value("view/readySeats", readySeats_->isChecked()).toBool());
  hideOtherHands_->setChecked(settings.value("view/hideOtherHands", hideOtherHands_->isChecked()).toBool());
  bool ok = false;
  // The text "abc" converts to 0, a real seat, so ok must be checked as well as the range; both
  // "abc" and 7 end as -1.
  const int seat = settings.value("view/bottomSeat", -1).toInt(&ok);
  // A value that names no seat (edited by hand) is the log's own placing.
  bottomSeat(ok && seat >= 0 && seat <= 3 ? seat : -1)->setChecked(true);
  // A bottom seat checked by the program emits no triggered signal, so the labels and the callback
  // are brought up to date here.
  changed();
}

void ViewOptions::save(QSettings& settings) const {
  const TableView shown = view();
  settings.setValue("view/lastDiscard", shown.lastDiscard);
  settings.setValue("view/seatToAct", shown.seatToAct);
  settings.setValue("view/fadedClaims", shown.fadedClaims);
  settings.setValue("view/readySeats", shown.readySeats);
  settings.setValue("view/hideOtherHands", shown.hideOtherHands);
  settings.setValue("view/bottomSeat", shown.bottomSeat);
}
