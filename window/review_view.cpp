/*
 * Judges the log's discards in two ways: a dock ranks the options at the replay's current step,
 * and a search of the whole log finds the discards that cost something. EfficiencyDock asks its
 * reviewer for the decision at the Subject's position and refills its table when that decision, or
 * whether its discard is read, changes. ReviewMarks runs reviewLosses() on a worker thread with a
 * log of its own; a queued call brings the losses back to the object's thread. There
 * chosenLosses() filters them by seat for both the hand list's marks and the jumps between losses.
 */
#include "window/review_view.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <utility>

#include "window/hand_list.h"
#include "window/language.h"
#include "window/record_status.h"
#include "cli/review_command.h"
#include "review/at_position.h"
#include "window/waits_view.h"
#include "window/window_engine.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "tiles/tiles.h"

namespace {

constexpr int kTileWidth = 14;
constexpr int kTileHeight = 2 * kTileWidth;
constexpr int kCodePixels = 7;  // the code of a tile without a picture
// Ten seconds: showMessage() takes its timeout in milliseconds.
constexpr int kMessageMs = 10000;

// The length is given, so the code need not end in a zero byte.
QString codeText(int kind) { return QString::fromLatin1(tiles::kCodes[static_cast<std::size_t>(kind)].data(), 2); }

QString kindsText(review::KindSet set) {
  QStringList codes;
  // Bit k stands for kind k. Each round takes the lowest bit set and clears it: 0b1001 gives kind
  // 0, becomes 0b1000, gives kind 3 and ends at 0. The codes thus come in order of kind.
  for (; set != 0; set &= set - 1) codes << codeText(std::countr_zero(set));
  return codes.join(' ');
}

// What the discard made cost, in words.
QString lossText(const review::Decision& d) {
  switch (d.loss) {
    case review::Loss::kNone:
      return EfficiencyDock::tr("a best discard");
    case review::Loss::kAcceptance:
      return EfficiencyDock::tr("%n tile(s) fewer accepted", nullptr, d.acceptedLost);
    case review::Loss::kShanten:
      return EfficiencyDock::tr("shanten %n higher", nullptr, d.shantenLost);
    case review::Loss::kDeclined:
      return EfficiencyDock::tr("a complete hand let go");
  }
  return {};
}

}  // namespace

EfficiencyDock::EfficiencyDock(QWidget* parent) : QDockWidget(tr("Efficiency"), parent) {
  setObjectName("efficiencyDock");
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  caption_ = new QLabel(body);
  caption_->setObjectName("efficiencyCaption");
  caption_->setWordWrap(true);
  column->addWidget(caption_);
  table_ = new QTableWidget(0, kColumnCount, body);
  table_->setObjectName("efficiencyTable");
  table_->setHorizontalHeaderLabels({tr("Tile"), tr("Shanten"), tr("Accepted"), tr("Accepted tiles")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  // Room for every kind in a row; a smaller picture is drawn at its own size.
  table_->setIconSize(QSize(static_cast<int>(review::kKinds) * kTileWidth, kTileHeight));
  table_->verticalHeader()->setDefaultSectionSize(kTileHeight + 4);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The scroll bar stays: one that came and went with the number of options would lay
  // the table out again after the step's frame, and draw a second one.
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Needs the header labels set above, since a column is at least as wide as its label.
  fitColumns();
  column->addWidget(table_, 1);
  setWidget(body);
  onLanguageChange(this, [this] {
    table_->setHorizontalHeaderLabels({tr("Tile"), tr("Shanten"), tr("Accepted"), tr("Accepted tiles")});
    fitColumns();
    // No decision is on this line, so show() cannot take the one it finds for the one already in
    // the table, and fills the rows again with texts in the new language.
    shownLine_ = ~std::uint64_t{0};
    if (morvane::morvane != nullptr) refresh(*morvane::morvane);
  });
  // Shown again, it catches up with the steps made while it was hidden.
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible && morvane::morvane != nullptr) refresh(*morvane::morvane);
  });
  caption_->setText(tr("No decision at this step"));
}

void EfficiencyDock::setSeat(int seat) {
  if (seat == seat_) return;
  seat_ = seat;
  // Forgets the line even while the dock is hidden: refresh() then does nothing, and the rows are
  // filled for the new seat once the dock is shown again.
  shownLine_ = ~std::uint64_t{0};
  if (morvane::morvane != nullptr) refresh(*morvane::morvane);
}

void EfficiencyDock::refresh(const Subject& subject) {
  // A hidden dock costs a step no review; the visibilityChanged handler makes up for it.
  if (!isVisible()) return;
  show(subject);
}

void EfficiencyDock::fitColumns() {
  QHeaderView* header = table_->horizontalHeader();
  // The cell's margins around its content, as the item view draws them.
  const int margin = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + 4;
  const int digits = table_->fontMetrics().horizontalAdvance(QStringLiteral("888"));
  const std::array<int, kAccepts> content{kTileWidth, digits, digits};
  // The columns before kAccepts get the wider of their label and their content; the last one
  // stretches over what is left.
  for (int c = 0; c < kAccepts; ++c) {
    header->resizeSection(c, std::max(header->sectionSizeHint(c), content[static_cast<std::size_t>(c)] + margin));
  }
}

QPixmap EfficiencyDock::stripPicture(review::KindSet set) {
  // Must come before the lookup, or a strip drawn with the earlier pictures could be returned.
  tilePicture(0);  // drops the strips of an earlier tile folder
  if (const auto kept = strips_.find(set); kept != strips_.end()) return kept->second;
  // Emptying the whole cache at once is harmless: pixmaps are handed out by value, and a strip
  // dropped is drawn again when asked for.
  if (strips_.size() >= 4096) strips_.clear();  // bounded
  // Three kinds make a strip of 42 by 28 pixels. An empty set still gets the width of one tile,
  // fully transparent, as a pixmap of width 0 would be null and could not be painted on.
  QPixmap strip(std::max(1, std::popcount(set)) * kTileWidth, kTileHeight);
  strip.fill(Qt::transparent);
  {
    QPainter painter(&strip);
    int x = 0;
    for (review::KindSet rest = set; rest != 0; rest &= rest - 1, x += kTileWidth) {
      painter.drawPixmap(x, 0, tilePicture(std::countr_zero(rest)));
    }
  }
  return strips_.emplace(set, strip).first->second;
}

QPixmap EfficiencyDock::tilePicture(int kind) {
  // The table's tile folder may have changed since.
  if (TilePictures::shared().generation() != pictures_) {
    pictures_ = TilePictures::shared().generation();
    strips_.clear();
    for (std::size_t k = 0; k < small_.size(); ++k) small_[k] = smallTilePixmap(k, kTileWidth, kTileHeight, kCodePixels);
  }
  return small_[static_cast<std::size_t>(kind)];
}

void EfficiencyDock::show(const Subject& subject) {
  review::Decision d;
  const bool found = review_.decisionAt(subject, seat_, true, d);
  const std::uint64_t at = subject.lastLineNumber();
  // The engine's last line read is the decision's own, so its discard is known; before that the
  // caption and the rows do not give away what the log chose.
  const bool reached = found && at == d.line;
  // A step within the same decision changes nothing but whether its discard is read.
  if (found == shown_ && (!found || (d.line == shownLine_ && reached == reached_))) return;
  shown_ = found;
  reached_ = reached;
  shownLine_ = found ? d.line : 0;
  shownAt_ = at;
  // d is empty of use from here on; its line was copied above for that reason.
  decision_ = std::move(d);
  // The rows are laid out when filled, not by the view's timer after the step's frame,
  // which would cost the step a second frame.
  struct LayOutNow {
    QTableWidget* table;
    // Being a destructor, it also runs on the early returns below, where the table is left without
    // rows.
    ~LayOutNow() { table->doItemsLayout(); }
  } layOutNow{table_};
  table_->setRowCount(0);
  if (!found) {
    caption_->setText(tr("No decision at this step"));
    return;
  }
  const review::Decision& shown = decision_;
  // A decision that could not be scored has no ranking, so its reason goes in the caption and the
  // table stays empty.
  if (!shown.scored()) {
    caption_->setText(tr("p%1, line %2: not scored: %3")
                          .arg(shown.seat)
                          .arg(shown.line)
                          .arg(QString::fromStdString(shown.unreadable)));
    return;
  }
  QString caption = tr("p%1, line %2: shanten %3").arg(shown.seat).arg(shown.line).arg(shown.shanten);
  if (reached) caption += tr("; discarded %1: %2").arg(codeText(shown.discard), lossText(shown));
  caption_->setText(caption);
  const std::vector<review::Option> ranked = shown.ranked();
  table_->setRowCount(static_cast<int>(ranked.size()));
  for (std::size_t r = 0; r < ranked.size(); ++r) {
    const review::Option& o = ranked[r];
    const int row = static_cast<int>(r);
    auto* tile = new QTableWidgetItem(tilePicture(o.kind), QString());
    tile->setToolTip(codeText(o.kind));
    // The cell has a picture and no text, so its code is kept as data; this stays the bare code
    // when the tooltip is reworded below.
    tile->setData(Qt::UserRole, codeText(o.kind));
    table_->setItem(row, kTile, tile);
    auto* shanten = new QTableWidgetItem(QString::number(o.shanten));
    shanten->setTextAlignment(Qt::AlignCenter);
    table_->setItem(row, kShanten, shanten);
    auto* accepted = new QTableWidgetItem(QString::number(o.accepted));
    accepted->setTextAlignment(Qt::AlignCenter);
    table_->setItem(row, kAccepted, accepted);
    auto* accepts = new QTableWidgetItem(stripPicture(o.accepts), QString());
    accepts->setToolTip(kindsText(o.accepts));
    accepts->setData(Qt::UserRole, kindsText(o.accepts));
    table_->setItem(row, kAccepts, accepts);
    // The best options in green; the discard the log makes, once read, in amber.
    const bool best = shown.best >> o.kind & 1;
    const bool made = reached && o.kind == shown.discard;
    if (best || made) {
      // Amber wins when the log's discard is also a best option.
      const QColor colour = made ? QColor(0xFF, 0xD8, 0x8A) : QColor(0xDC, 0xF0, 0xDC);
      for (int c = 0; c < kColumnCount; ++c) table_->item(row, c)->setBackground(colour);
    }
    if (made) {
      for (int c = 0; c < kColumnCount; ++c) {
        QFont font = table_->item(row, c)->font();
        font.setBold(true);
        table_->item(row, c)->setFont(font);
      }
      tile->setToolTip(tr("%1, the log's discard").arg(codeText(o.kind)));
    }
  }
}

// Loads the file into a log and a reviewer of its own, so it can run beside the replay without
// sharing their state. A file that cannot be loaded gives no losses. The stop flag may be null; it
// is looked at between hands, and a stopped run returns nothing rather than the losses found so
// far.
std::vector<LossMark> reviewLosses(const std::string& path, const std::atomic<bool>* stop) {
  std::vector<LossMark> losses;
  GameLog log;
  if (!log.loadFile(path)) return losses;
  review::Reviewer reviewer;
  for (std::uint32_t h = 0; h < log.handCount(); ++h) {
    if (stop != nullptr && stop->load()) return {};
    reviewer.reviewHand(log, h, [&](const review::Decision& d) {
      // Decisions without a score and best discards are left out; what remains cost accepted
      // tiles, shanten or a complete hand.
      if (!d.scored() || d.loss == review::Loss::kNone) return;
      losses.push_back({h, d.line, d.seat, d.loss == review::Loss::kDeclined, d.shantenLost, d.acceptedLost,
                        lossLine("", d).substr(1)});
    });
  }
  return losses;
}

// Creates the actions and hooks them into menus that exist already. The two entries it looks up by
// name must be in their menus by now: without them the new entries are in no menu, though the keys
// for the next and previous loss still work through the window.
ReviewMarks::ReviewMarks(const MarksHost& host) : QObject(&host.window), host_(host) {
  QWidget& form = host.window;
  auto make = [&](const char* name, const QKeySequence& key) {
    auto* entry = new QAction(&form);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setShortcut(key);
    // On the window itself, so that the key works with every menu closed.
    form.addAction(entry);
    return entry;
  };
  next_ = make("actionNextLoss", QKeySequence(Qt::Key_F9));
  previous_ = make("actionPreviousLoss", QKeySequence(Qt::SHIFT | Qt::Key_F9));
  costliest_ = new QAction(&form);
  costliest_->setObjectName("actionLossesCostliestFirst");
  costliest_->setCheckable(true);
  connect(next_, &QAction::triggered, this, [this] { next(); });
  connect(previous_, &QAction::triggered, this, [this] { previous(); });
  connect(costliest_, &QAction::toggled, this, [this](bool on) { setCostliestFirst(on); });
  // In the Play menu, after the audit's findings.
  if (QAction* after = form.findChild<QAction*>("actionPreviousFinding")) {
    for (QObject* owner : after->associatedObjects()) {
      auto* menu = qobject_cast<QMenu*>(owner);
      if (menu == nullptr) continue;
      const QList<QAction*> entries = menu->actions();
      const qsizetype at = entries.indexOf(after);
      // The entry that now follows the one found, or null at the end of the menu, where inserting
      // before null appends. Inserting all three before the same entry keeps them in the order
      // next, previous, costliest.
      QAction* before = at >= 0 && at + 1 < entries.size() ? entries[at + 1] : nullptr;
      menu->insertAction(before, next_);
      menu->insertAction(before, previous_);
      menu->insertAction(before, costliest_);
      // An action can sit in several widgets; the first menu among them gets the entries.
      break;
    }
  }
  // View > Review Seat, after View > Efficiency.
  if (QAction* after = form.findChild<QAction*>("actionEfficiency")) {
    for (QObject* owner : after->associatedObjects()) {
      auto* menu = qobject_cast<QMenu*>(owner);
      if (menu == nullptr) continue;
      seatMenu_ = new QMenu(menu);
      seatMenu_->setObjectName("menuReviewSeat");
      auto* group = new QActionGroup(seatMenu_);
      // Entry s is kept at index s + 1: all seats (-1) at 0, seat 3 at 4.
      for (int s = -1; s < 4; ++s) {
        QAction* entry = seatMenu_->addAction(QString());
        entry->setObjectName(s < 0 ? QStringLiteral("actionReviewSeatAll") : QStringLiteral("actionReviewSeat%1").arg(s));
        entry->setCheckable(true);
        entry->setChecked(s < 0);
        group->addAction(entry);
        // Connected to triggered, which setChecked() does not emit, so setSeat() can tick an entry
        // without being called again.
        connect(entry, &QAction::triggered, this, [this, s] { setSeat(s); });
        seats_[static_cast<std::size_t>(s + 1)] = entry;
      }
      const QList<QAction*> entries = menu->actions();
      const qsizetype at = entries.indexOf(after);
      QAction* before = at >= 0 && at + 1 < entries.size() ? entries[at + 1] : nullptr;
      menu->insertMenu(before, seatMenu_);
      break;
    }
  }
  nameActions();
  onLanguageChange(this, [this] {
    nameActions();
    // The marks hold translated text, so they are built again.
    mark();
  });
  // The seat and the order are remembered.
  if (host_.usesSettings) {
    QSettings settings;
    setSeat(std::clamp(settings.value("review/seat", -1).toInt(), -1, 3));
    setCostliestFirst(settings.value("review/costliestFirst", false).toBool());
  }
}

void ReviewMarks::remember() const {
  if (!host_.usesSettings) return;
  QSettings settings;
  settings.setValue("review/seat", seat_);
  settings.setValue("review/costliestFirst", costliestFirst_);
}

void ReviewMarks::nameActions() {
  const auto name = [](QAction* entry, const QString& text, const QString& tip) {
    entry->setText(text);
    // The shortcut must be set before this runs; for F9 the tooltip ends in "(F9)", while the
    // status tip stays without it.
    const QKeySequence key = entry->shortcut();
    entry->setToolTip(key.isEmpty() ? tip : tip + " (" + key.toString(QKeySequence::NativeText) + ")");
    entry->setStatusTip(tip);
  };
  name(next_, tr("Nex&t Loss"), tr("The next discard that cost shanten or accepted tiles"));
  name(previous_, tr("Previo&us Loss"), tr("The previous discard that cost shanten or accepted tiles"));
  name(costliest_, tr("Losses &Costliest First"),
       tr("Next Loss goes from the costliest loss to the cheapest, not in line order"));
  if (seatMenu_ == nullptr) return;
  seatMenu_->setTitle(tr("Re&view Seat"));
  for (int s = -1; s < 4; ++s) {
    QAction* entry = seats_[static_cast<std::size_t>(s + 1)];
    if (s < 0) {
      name(entry, tr("&All"), tr("Mark the losses of every seat"));
    } else {
      name(entry, QStringLiteral("p&%1").arg(s), tr("Mark the losses of seat %1 only").arg(s));
    }
  }
}

// A std::thread destroyed while joinable ends the program, and the worker holds a pointer to this
// object, so it is joined before the members go.
ReviewMarks::~ReviewMarks() { finish(); }

// Asks the worker to stop and waits for it. The flag is read between hands, so the wait can last
// as long as loading the file or reviewing one hand. A joinable worker implies that stop_ is set,
// since start() makes the flag first.
void ReviewMarks::finish() {
  if (!worker_.joinable()) return;
  stop_->store(true);
  worker_.join();
}

void ReviewMarks::start(const std::string& path) {
  // The old worker has to be joined first: assigning to a joinable std::thread ends the program.
  finish();
  // Each run has a flag of its own, which the worker shares, so a new run cannot clear the request
  // to stop an older one.
  stop_ = std::make_shared<std::atomic<bool>>(false);
  const std::uint64_t generation = ++generation_;
  losses_.clear();
  currentLine_ = 0;
  // With the losses gone this takes the previous log's marks off the hand list at once, before the
  // new review has finished.
  mark();
  running_ = !path.empty();
  if (!running_) return;
  worker_ = std::thread([this, path, generation, stop = stop_] {
    std::vector<LossMark> found = reviewLosses(path, stop.get());
    if (stop->load()) return;
    // The members belong to this object's thread, so the worker does not write them itself: the
    // queued call runs deliver() from that thread's event loop, and Qt drops it if the object is
    // gone by then.
    QMetaObject::invokeMethod(
        this, [this, generation, found = std::move(found)]() mutable { deliver(generation, std::move(found)); },
        Qt::QueuedConnection);
  });
}

void ReviewMarks::deliver(std::uint64_t generation, std::vector<LossMark> losses) {
  // A run may have queued its result just before start() was called again, and joining its thread
  // does not take that back. If it carries generation 4 while generation_ is 5, it belongs to the
  // earlier log and is ignored.
  if (generation != generation_) return;
  running_ = false;
  losses_ = std::move(losses);
  mark();
  // Emitted last, so that listeners find the losses and the marks in place.
  emit finished();
}

std::vector<LossMark> ReviewMarks::chosenLosses() const {
  std::vector<LossMark> chosen;
  for (const LossMark& l : losses_) {
    if (seat_ < 0 || l.seat == seat_) chosen.push_back(l);
  }
  // Stable, so that losses of equal cost keep the log's order.
  if (costliestFirst_) std::stable_sort(chosen.begin(), chosen.end(), review::costlier<LossMark>);
  return chosen;
}

void ReviewMarks::setSeat(int seat) {
  seat_ = seat;
  // Clamped for the index alone, -1 to 0 and 3 to 4; the entry is null when the seat menu was not
  // made.
  if (QAction* entry = seats_[static_cast<std::size_t>(std::clamp(seat, -1, 3) + 1)]) entry->setChecked(true);
  // Line numbers start at 1, so 0 matches no loss and the next jump does not continue from one of
  // the former seat's.
  currentLine_ = 0;
  mark();
  remember();
}

void ReviewMarks::setCostliestFirst(bool on) {
  costliestFirst_ = on;
  // setChecked() emits toggled, which calls this again; the tick agrees by then, so it goes no
  // deeper. The marks need no update, as neither a hand's count nor its costliest loss depends on
  // the order.
  if (costliest_->isChecked() != on) costliest_->setChecked(on);
  remember();
}

void ReviewMarks::mark() {
  HandList* list = &host_.handList;
  // Each hand's mark: how many losses the seat chosen made there and the costliest.
  std::map<std::uint32_t, std::pair<int, const LossMark*>> perHand;
  // Must outlive perHand's use below, which points into it.
  const std::vector<LossMark> chosen = chosenLosses();
  for (const LossMark& l : chosen) {
    auto& m = perHand[l.hand];
    // The count is tested first, so the null pointer of a new entry is not followed. On equal cost
    // the earlier loss stays.
    if (m.first++ == 0 || review::costlier(l, *m.second)) m.second = &l;
  }
  std::vector<QString> marks;
  for (const auto& [hand, m] : perHand) {
    // The vector is indexed by hand and ends at the last hand with a loss: losses in hands 1 and 4
    // give five entries, with 0, 2 and 3 left empty.
    if (hand >= marks.size()) marks.resize(hand + 1);
    marks[hand] = tr("%n loss(es) in the review; the costliest, line %1", nullptr, m.first).arg(QString::fromStdString(m.second->text));
  }
  list->setLossMarks(std::move(marks));
}

bool ReviewMarks::next() { return jump(true); }
bool ReviewMarks::previous() { return jump(false); }

bool ReviewMarks::jump(bool forward) {
  const std::vector<LossMark> chosen = chosenLosses();
  if (chosen.empty()) {
    // An empty list can mean that the review has not delivered yet, which is told apart from a
    // review without losses.
    say(running_ ? tr("The review is still running") : tr("The review found no loss"));
    return false;
  }
  const std::size_t count = chosen.size();
  // Without a Subject the line is 0, so in line order forward finds the first loss and backward
  // the last.
  const std::uint64_t line = morvane::morvane ? morvane::morvane->lastLineNumber() : 0;
  std::size_t index = 0;
  // From the loss gone to last while the replay stands at it, else from the replay's line.
  const auto current = std::find_if(chosen.begin(), chosen.end(), [&](const LossMark& l) { return l.line == currentLine_; });
  if (current != chosen.end() && line == currentLine_) {
    const auto at = static_cast<std::size_t>(current - chosen.begin());
    // Wraps round at both ends. Going back adds count - 1 instead of subtracting 1, which would
    // underflow at 0: with five losses, index 0 goes to (0 + 4) % 5 = 4.
    index = (at + (forward ? 1 : count - 1)) % count;
  } else if (costliestFirst_) {
    index = forward ? 0 : count - 1;
  } else if (forward) {
    const auto after = std::find_if(chosen.begin(), chosen.end(), [&](const LossMark& l) { return l.line > line; });
    index = after == chosen.end() ? 0 : static_cast<std::size_t>(after - chosen.begin());
  } else {
    const auto before = std::find_if(chosen.rbegin(), chosen.rend(), [&](const LossMark& l) { return l.line < line; });
    index = before == chosen.rend() ? count - 1 : count - 1 - static_cast<std::size_t>(before - chosen.rbegin());
  }
  const LossMark& l = chosen[index];
  if (!host_.goToLine(l.line)) return false;
  // Set after the move has succeeded, so a failed jump leaves the starting point for the next one
  // as it was.
  currentLine_ = l.line;
  say(tr("Loss %1 of %2, line %3").arg(index + 1).arg(count).arg(QString::fromStdString(l.text)));
  return true;
}

void ReviewMarks::say(const QString& text) {
  host_.status.showMessage(text, kMessageMs);
}
