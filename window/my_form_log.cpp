// The log the form shows: opening another (File > Open, Open Recent, a file dropped on
// the window), reloading it, following it as it grows (Play > Follow), and the empty
// window shown for no log, with its prompt to open one.

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "cli/check.h"
#include "replay/hand_setup.h"
#include "replay/subject.h"
#include "tiles/text.h"
#include "window/gl_panel.h"
#include "window/hand_list.h"
#include "window/log_watch.h"
#include "window/my_form.h"
#include "window/record_status.h"
#include "window/result_banner.h"
#include "window/score_chart.h"
#include "window/standings_panel.h"
#include "window/view_options.h"

namespace {

// The banner's line for a log read to its end without a complete hand, in the words
// --render uses; nothing while the log may still grow (followed) or is not read through.
std::string noHandLine(const Subject& subject) {
  // One hand that seats the table is enough; a log still being read may hold one later.
  if (subject.roundCount != 0 && holdsAHand(subject.logs)) return {};
  if (!subject.loadProblem().empty() || !subject.logComplete() || subject.indexing() == Subject::Indexing::kFollow ||
      subject.logs.following()) {
    return {};
  }
  const std::string first = firstCheckFinding(subject.fileName());
  return "mahjong-replay: " + subject.fileName() + " holds no hand: there is nothing to replay" +
         (first.empty() ? std::string() : " (--check: " + first + ")");
}

}  // namespace

void MyForm::showNoHand() {
  if (playback_->empty()) return;
  const QString line = QString::fromStdString(noHandLine(engine()));
  if (line.isEmpty()) return;
  if (!banner_.showsLogLine(line)) showProblem(line.toStdString());
  setNoLog(true);
}

void MyForm::setNoLog(bool none) {
  playback_->setEmpty(none);
  if (!none) {
    if (openPrompt_ != nullptr) openPrompt_->hide();
    updateTitle();
    return;
  }
  // No results of a file that is no log: no rows, no chart, no standings of zeros.
  results_.clear();
  handList_->setEntries({});
  if (scoreChart_ != nullptr) scoreChart_->setEntries({});
  standings_->setEntries({});
  standings_->hide();
  resultBanner_->hide();
  for (QLabel* label : {label1, label2, label3, label4, label5, label6}) label->setText(QString());
  if (viewOptions_) viewOptions_->seatTextsSet();
  if (openPrompt_ == nullptr) {
    openPrompt_ = new QPushButton(tr("Open a log..."), this);
    openPrompt_->setObjectName("openPrompt");
    openPrompt_->setToolTip(tr("Open a game log (Ctrl+O)"));
    connect(openPrompt_, &QPushButton::clicked, this, [this] { openWithDialog(); });
  }
  openPrompt_->show();
  openPrompt_->raise();
  banner_.raise();  // the banner stays in front of everything
  updateTitle();
  placeAll();
  lumooglPanelControl1->update();
}

bool MyForm::openLog(const QString& fileName) {
  const std::string name = QFile::encodeName(fileName).toStdString();
  const GameLog::LoadResult result = engine().open(name);
  if (!result) {
    // The log shown stays; the banner says why the other could not be used.
    showProblem("mahjong-replay: " + text::printable(result.problem));
    return false;
  }
  banner_.clearLogLines();
  options_.noLog = false;
  setNoLog(false);
  resetControls();
  loadResults();
  recent_.remember(fileName);
  recent_.setLastFolder(QFileInfo(fileName).absolutePath());
  updateTitle();
  // Paused, the new log's first position shows at once; playing, it comes with the next tick.
  if (!playback_->playing() && !playback_->empty()) stepForward();
  lumooglPanelControl1->update();
  return true;
}

bool MyForm::reload() {
  if (engine().fileName().empty()) return false;
  const bool playing = playback_->playing();
  pauseForStep();
  bool samePlace = false;
  GameLog::LoadResult result;
  {
    // Returning to the step replays the hand up to it.
    GlPanel::OutsidePaint drawing(*lumooglPanelControl1);
    result = engine().reload(samePlace);
  }
  if (!result) {
    // The log shown stays, and so does the offer to reload it.
    showProblem("mahjong-replay: " + text::printable(result.problem));
    if (playing) button1_Click();
    return false;
  }
  banner_.clearLogLines();
  const bool started = engine().lastLineNumber() != 0;
  setNoLog(false);
  resetControls();
  loadResults();
  // Back at the step shown (or the nearest earlier one); a log not yet played starts over.
  if (started) showPosition();
  if (playing) button1_Click();
  lumooglPanelControl1->update();
  return true;
}

void MyForm::setFollow(bool on) {
  QAction* follow = action("actionFollow");
  if (follow != nullptr && follow->isChecked() != on) {
    follow->setChecked(on);  // comes back here through the entry's toggled signal
    return;
  }
  Subject& subject = engine();
  if (!on) {
    subject.setIndexing(Subject::Indexing::kOnDemand);
    // What is written so far is still read; then the log is over.
    if (subject.logs.following()) logFeed_->finishWhenRead();
    return;
  }
  subject.setIndexing(Subject::Indexing::kFollow);
  if (subject.logs.following() || subject.fileName().empty() || !subject.loadProblem().empty()) return;
  // A log read as a whole is read again, followed, at the same step.
  reload();
}

void MyForm::showFileChange(const QString& line) {
  // Not a failure of the viewer: the banner says it, standard error does not. Nothing
  // more comes from the file until it is reloaded: the status bar waits no longer.
  if (recordStatus_ != nullptr && !waitingText_.isEmpty() && recordStatus_->currentMessage() == waitingText_) {
    recordStatus_->clearMessage();
  }
  banner_.showFileChange(line, [this] { reload(); });
}

void MyForm::showWaiting() {
  // After a change of the file the banner says why nothing comes.
  if (recordStatus_ != nullptr && banner_.reloadButton() == nullptr) {
    waitingText_ = tr("Following %1: waiting for the next hand")
                       .arg(QFileInfo(QFile::decodeName(QByteArray::fromStdString(engine().fileName()))).fileName());
    recordStatus_->showMessage(waitingText_);
  }
  showResults();
}

QString MyForm::startFolder() const {
  QString folder = recent_.lastFolder().isEmpty() ? QDir::currentPath() : recent_.lastFolder();
  if (!engine().fileName().empty()) {
    const QFileInfo shown(QFile::decodeName(QByteArray::fromStdString(engine().fileName())));
    if (shown.absoluteDir().exists()) folder = shown.absolutePath();
  }
  return folder;
}

void MyForm::openWithDialog() {
  QString folder = startFolder();
  const QString chosen = chooseLogFile(this, folder);
  if (chosen.isEmpty()) return;
  recent_.setLastFolder(folder);
  openLog(chosen);
}

void MyForm::updateTitle() {
  const std::string& name = engine().fileName();
  // A file not opened is not named.
  if (name.empty() || options_.noLog || !engine().loadProblem().empty()) {
    setWindowTitle("MahJong");
    return;
  }
  const QString file = QFileInfo(QFile::decodeName(QByteArray::fromStdString(name))).fileName();
  setWindowTitle("MahJong - " + file);
}

void MyForm::applyStartPosition() {
  if (options_.line != 0) {
    goToLine(options_.line);
  } else if (options_.hand != 0 && options_.hand <= engine().roundCount) {
    const std::uint32_t hand = options_.hand - 1;
    const std::uint32_t turn = options_.turn;
    playback_->navigate([this, hand, turn] {
      engine().setRound(hand);
      if (turn != 0) engine().setTurn(turn);
    });
  }
}

void MyForm::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data->hasUrls() && !data->urls().isEmpty() && data->urls().front().isLocalFile()) event->acceptProposedAction();
}

void MyForm::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  openLog(urls.front().toLocalFile());
}

