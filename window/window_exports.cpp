/*
 * Turns the window's table, hand or log into a PNG, a clipboard picture, an animated GIF or a web
 * page. The menu entries ask for a name and call the matching export, which pauses playback and
 * reports trouble in a box. Pictures are drawn in a framebuffer inside the panel's own context,
 * read back as RGBA bytes, painted over with labels and banner, and extended by a caption strip,
 * in that order. The GIF export replays the hand on the shared Subject, so it notes the current
 * step first and goes back to it afterwards.
 */
#include "window/window_exports.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPainter>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/animate_command.h"
#include "cli/caption.h"
#include "window/gl_panel.h"
#include "window/hand_list.h"
#include "cli/html_command.h"
#include "window/my_form.h"
#include "cli/picture_session.h"
#include "window/result_banner.h"
#include "window/view_options.h"
#include "window/window_engine.h"
#include "draw/canvas.h"
#include "draw/cue_facts.h"
#include "gl/gif_writer.h"
#include "gl/gl_canvas.h"
#include "gl/offscreen.h"
#include "gl/output_file.h"
#include "player/player.h"
#include "draw/table_view.h"
#include "gl/texture_app.h"
#include "replay/subject.h"

namespace {

// Dereferences the process-wide pointer unchecked, so nothing here may run before MyForm's
// constructor has set it.
Subject& engine() { return *morvane::morvane; }

// A framebuffer (RGBA8 colour, depth) in the panel's context, current while it lives:
// drawing goes to it and not to the panel's frame. The panel's context must be current.
class PanelFramebuffer {
 public:
  PanelFramebuffer(GlPanel& panel, int width, int height) : panel_(panel), width_(width), height_(height) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr) return;
    // These entry points are looked up at run time in the current context; a driver that lacks one
    // gives null, which is tested before the first GL call.
    auto get = [&](const char* name) { return context->getProcAddress(name); };
    gen_ = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
    delete_ = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
    bind_ = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
    genRenderbuffers_ = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
    deleteRenderbuffers_ = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
    auto bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
    auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
    auto attach = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
    auto status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
    // Returning here leaves framebuffer_ at 0 and ready_ false, so the destructor has nothing to
    // undo and the caller reports the failure.
    if (!gen_ || !delete_ || !bind_ || !genRenderbuffers_ || !deleteRenderbuffers_ || !bindRenderbuffer || !storage ||
        !attach || !status) {
      return;
    }
    // Saved before this object sets a viewport of its own; the destructor puts it back.
    glGetIntegerv(GL_VIEWPORT, viewport_);
    gen_(1, &framebuffer_);
    bind_(GL_FRAMEBUFFER, framebuffer_);
    genRenderbuffers_(2, buffers_);
    bindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
    storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
    bindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
    storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
    bindRenderbuffer(GL_RENDERBUFFER, 0);
    // An incomplete framebuffer stays bound with its buffers allocated. The caller must test
    // ready() before paint(), and the destructor still frees everything.
    ready_ = status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, width, height);
  }

  ~PanelFramebuffer() {
    if (bind_ == nullptr || framebuffer_ == 0) return;
    // The panel's own framebuffer is bound again before ours is deleted; deleting the bound one
    // would leave binding 0, which is not where a QOpenGLWidget draws.
    bind_(GL_FRAMEBUFFER, panel_.defaultFramebufferObject());
    deleteRenderbuffers_(2, buffers_);
    delete_(1, &framebuffer_);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  }
  PanelFramebuffer(const PanelFramebuffer&) = delete;
  PanelFramebuffer& operator=(const PanelFramebuffer&) = delete;

  bool ready() const { return ready_; }

  // The position drawn by `draw` as one frame, RGBA, top row first.
  std::vector<std::uint8_t> paint(const std::function<void()>& draw) {
    // A progress dialog lets the window paint between frames: the panel's paint binds its
    // own framebuffer and viewport, or another context. Take ours back each time.
    panel_.makeCurrent();
    bind_(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    GlCanvas canvas;
    {
      ScopedCanvas scoped(canvas);
      beginFrame(canvas);
      draw();
    }
    glFinish();
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
    // The buffer has exactly width * 4 bytes a row. A pack alignment of 8 would pad rows of an odd
    // width and write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height_; ++y) {
      // OpenGL returns the bottom row first. With a height of 3, row 0 of the result comes from
      // row 2, row 1 from row 1 and row 2 from row 0.
      std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height_ - 1 - y)), row,
                  topDown.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    // The panel has no alpha planes; the picture is opaque.
    for (std::size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
    return topDown;
  }

 private:
  GlPanel& panel_;
  // The size is fixed for the object's life, so every frame of one export has the same dimensions
  // even if the window is resized meanwhile.
  int width_;
  int height_;
  bool ready_ = false;
  GLint viewport_[4] = {0, 0, 0, 0};
  // Zero means that nothing was made; the destructor relies on it.
  GLuint framebuffer_ = 0;
  GLuint buffers_[2] = {0, 0};
  PFNGLGENFRAMEBUFFERSPROC gen_ = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC delete_ = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind_ = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers_ = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers_ = nullptr;
};

// The step an export starts from, to come back to once it has replayed the hand: the
// cursor and the line the step read.
struct StartingStep {
  // Must be made before the first replay moves the subject. The members are const, so the replays
  // cannot disturb what was noted.
  explicit StartingStep(const Subject& subject) : cursor(cursorOf(subject)), line(subject.lastLineNumber()) {}
  void replayBack(Subject& subject) const { returnTo(subject, cursor, line); }

  const Cursor cursor;
  const std::uint64_t line;
};

// The table's size on screen in device pixels, within what a framebuffer takes.
QSize tablePixels(const MyForm& form, const GlPanel& panel) {
  const qreal ratio = panel.devicePixelRatioF();
  const QRect table = form.tableRect();
  // Rounds to the nearest pixel: 801 wide at a ratio of 1.5 is 1201.5 and becomes 1202. The lower
  // bound of 1 keeps a collapsed table from asking for an empty framebuffer.
  const int width = std::clamp(static_cast<int>(table.width() * ratio + 0.5), 1, OffscreenContext::kMaxSide);
  const int height = std::clamp(static_cast<int>(table.height() * ratio + 0.5), 1, OffscreenContext::kMaxSide);
  return {width, height};
}

QImage toImage(const std::vector<std::uint8_t>& rgba, int width, int height) {
  // This image only borrows the vector's bytes, so it must not leave the function; the converted
  // one returned owns its pixels.
  QImage image(rgba.data(), width, height, width * 4, QImage::Format_RGBA8888);
  return image.convertToFormat(QImage::Format_RGB888);  // a deep copy
}

// "game-hand2": the log's name without its extension and the hand, for a file name.
QString suggestedName(const CaptionFacts& facts) {
  // Only the last extension goes: "game.v2.log" at hand 2 gives "game.v2-hand2".
  return QFileInfo(QString::fromStdString(facts.file)).completeBaseName() + QString("-hand%1").arg(facts.hand);
}

// The engine's file functions take 8-bit names, so the path is put in the encoding Qt uses for
// file names on this system.
std::string localName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The table as the window draws it, with the view's cues.
void drawShown(MyForm& form) {
  // Without view options the table is drawn with the default view and no cues.
  if (form.viewOptions() != nullptr) {
    form.viewOptions()->drawTable(engine());
  } else {
    drawTable(engine(), TableView{}, CueFacts{}, TextureApp::pictures());
  }
}

// Draws over a frame of the table (RGBA, top row first, `size` device pixels) what the
// window draws over the table: the status labels as they are now and, from a hand's
// last step until the next hand starts, its result banner. `banner` is a banner of the
// export's own, never shown.
void drawOverlays(MyForm& form, const GlPanel& panel, ResultBanner& banner, std::vector<std::uint8_t>& rgba,
                  QSize size) {
  // Wraps the caller's bytes without copying, so the painter writes straight into `rgba`. The
  // caption strip must not have been added yet, since the image is taken to be exactly `size`.
  QImage image(rgba.data(), size.width(), size.height(), size.width() * 4, QImage::Format_RGBA8888);
  QPainter painter(&image);
  const qreal ratio = panel.devicePixelRatioF();
  // Widgets are placed in logical pixels and the frame is in device pixels: at a ratio of 2, a
  // label at (10, 5) lands on pixel (20, 10).
  painter.scale(ratio, ratio);
  const QRect table = form.tableRect();
  for (QWidget* overlay : form.tableOverlays()) {
    // The window's own banner is skipped because the export's banner is drawn below; otherwise a
    // frame could show both.
    if (overlay == nullptr || overlay->isHidden() || qobject_cast<ResultBanner*>(overlay) != nullptr) continue;
    // Only what the label draws: it has no background of its own on the table.
    overlay->render(&painter, overlay->pos() - table.topLeft(), QRegion(), QWidget::DrawChildren);
  }
  const HandProgress progress = handProgress(engine(), form.results(), form.atEnd());
  if (progress.ended && !form.atEnd() && progress.hand >= 0 &&
      static_cast<std::size_t>(progress.hand) < form.results().size()) {
    banner.setResult(form.results()[static_cast<std::size_t>(progress.hand)]);
    // The banner is cut to the table's size, so on a small table it cannot start outside the
    // picture.
    const QSize shown = banner.sizeHint().boundedTo(table.size());
    banner.resize(shown);
    // Where the window's banner centres itself on the table.
    const QPoint corner = QRect(QPoint(0, 0), table.size()).center() - QPoint(shown.width() / 2, shown.height() / 2);
    // On an 800 x 600 table a 300 x 100 banner gets its corner at (249, 249), because QRect puts
    // the centre of 0 to 799 at 399.
    banner.render(&painter, corner);
  }
}

// Where an export to `name` goes: never over the log shown, and a file is only made or
// replaced under a name ending in `extension`. Returns an empty string or what is wrong.
std::string exportTarget(const std::string& name, const std::string& extension, OutputTarget& target) {
  // Each test runs only while there is no error, since the later ones need the target that
  // resolveOutput fills in. The extension is asked only of a target of kind kReplace; other kinds
  // may have any name.
  std::string error = resolveOutput(name, target);
  if (error.empty() && isSameFile(target, engine().fileName())) error = name + " is the log shown";
  if (error.empty() && target.kind == OutputTarget::Kind::kReplace && !endsInExtension(name, extension)) {
    error = name + " does not end in " + extension;
  }
  return error;
}

}  // namespace

WindowExports::WindowExports(MyForm& form, GlPanel& panel) : QObject(&form), form_(form), panel_(panel) {}

QAction* WindowExports::addEntry(QMenu* menu, const char* name, const QString& text, const QKeySequence& key,
                                 const QString& tip) {
  // As the window's own entries: the key in the tooltip, and on the window itself so
  // that it works with every menu closed.
  auto* entry = new QAction(text, &form_);
  entry->setObjectName(QString::fromLatin1(name));
  entry->setShortcut(key);
  entry->setToolTip(key.isEmpty() ? tip : tip + " (" + key.toString(QKeySequence::NativeText) + ")");
  entry->setStatusTip(tip);
  menu->addAction(entry);
  form_.addAction(entry);
  return entry;
}

void WindowExports::addFileEntries(QMenu* file) {
  QAction* position = addEntry(file, "actionExportPosition", tr("Export &Position..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                               tr("Write the table as shown, with a caption, as a PNG picture"));
  connect(position, &QAction::triggered, this, [this] {
    const CaptionFacts facts = captionFacts(engine());
    const QString path = askForName(tr("Export the position"), suggestedName(facts) + QString("-turn%1.png").arg(facts.turn),
                                    tr("PNG picture (*.png)"));
    if (!path.isEmpty()) exportPosition(path);
  });
  QAction* hand = addEntry(file, "actionExportHandGif", tr("Export Hand as &GIF..."), {},
                           tr("Write every step of the hand shown as an animated GIF"));
  connect(hand, &QAction::triggered, this, [this] {
    bool overlays = includeOverlays_;
    const QString path = askForName(tr("Export the hand as GIF"), suggestedName(captionFacts(engine())) + ".gif",
                                    tr("GIF animation (*.gif)"), &overlays);
    if (path.isEmpty()) return;
    // The choice is remembered only after a name was given, so a cancelled dialog leaves the
    // earlier one in place.
    includeOverlays_ = overlays;
    QProgressDialog progress(tr("Drawing the hand's steps..."), tr("Cancel"), 0, 1, &form_);
    progress.setObjectName("exportProgress");
    progress.setWindowTitle(tr("Export Hand as GIF"));
    // Wide enough for its title beside the title bar's buttons, which a window manager
    // would otherwise cut short.
    progress.setMinimumWidth(progressWidthFor(progress.windowTitle()));
    progress.setWindowModality(Qt::WindowModal);
    // Shows the dialog at once; QProgressDialog otherwise waits some seconds before it appears.
    progress.setMinimumDuration(0);
    // Without these two, reaching the maximum would reset and hide the dialog while the export may
    // still be working.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    exportHand(
        path,
        [&progress](int done, int total) {
          // A maximum of 0 would turn the bar into a busy indicator, so a total of 0 is shown as
          // 1.
          progress.setMaximum(std::max(total, 1));
          // For a modal dialog setValue also handles waiting events. That is how a click on Cancel
          // is noticed before wasCanceled is asked, and why the panel may paint between two
          // frames.
          progress.setValue(std::min(done, std::max(total, 1)));
          return progress.wasCanceled();
        },
        overlays);
  });
  QAction* page = addEntry(file, "actionExportPage", tr("Export as &Web Page..."), {},
                           tr("Write the game as one web page that replays it in a browser, from the position shown"));
  connect(page, &QAction::triggered, this, [this] {
    const QString path = askForName(tr("Export the game as a web page"), suggestedName(captionFacts(engine())) + ".html",
                                    tr("Web page (*.html)"));
    if (!path.isEmpty()) exportPage(path);
  });
}

void WindowExports::addEditEntries(QMenu* edit) {
  QAction* copy = addEntry(edit, "actionCopyPosition", tr("&Copy Position"), QKeySequence(Qt::CTRL | Qt::Key_C),
                           tr("Put the table as shown, with a caption, on the clipboard"));
  connect(copy, &QAction::triggered, this, [this] { copyPosition(); });
}

int WindowExports::progressWidthFor(const QString& title) {
  // The title bar's font is the window manager's; the application's, a third larger,
  // with room for an icon and three buttons, stands for it.
  const QFontMetrics metrics(QGuiApplication::font());
  // A title 150 wide in a font 20 high gives 200 + 80 + 120 = 400.
  return metrics.horizontalAdvance(title) * 4 / 3 + 4 * metrics.height() + 120;
}

QString WindowExports::askForName(const QString& title, const QString& suggestion, const QString& filter,
                                  bool* overlays) {
  QFileDialog dialog(&form_, title, QDir::currentPath(), filter);
  // Qt's own dialog has a layout that the check box can be added to; a native one does not. It has
  // to be set before layout() is asked for below.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.selectFile(suggestion);
  QCheckBox* include = nullptr;
  if (overlays != nullptr) {
    include = new QCheckBox(tr("Include labels and banner"), &dialog);
    include->setObjectName("includeOverlays");
    include->setToolTip(tr("Draw the seat labels, the wind and tiles-left labels and the result banner on the frames"));
    include->setChecked(*overlays);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid != nullptr) {
      // A new last row, across all the columns.
      grid->addWidget(include, grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  if (include != nullptr) *overlays = include->isChecked();
  QString path = dialog.selectedFiles().front();
  // Adds the suggestion's extension to a name without one: "mine" becomes "mine.gif" for a GIF. A
  // different extension is left as typed, for exportTarget to judge.
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += suggestion.mid(suggestion.lastIndexOf('.'));
  return path;
}

void WindowExports::pause() {
  // As every jump of the window does: a step of the timer must not come in between.
  form_.playback().pause();
}

void WindowExports::showFailure(const QString& text) {
  // Shown without waiting for an answer, so the caller returns at once; the box deletes itself
  // when closed.
  auto* box = new QMessageBox(QMessageBox::Warning, tr("Export"), text, QMessageBox::Close, &form_);
  box->setObjectName("exportFailure");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
}

QImage WindowExports::positionPicture(bool overlays) {
  Subject& subject = engine();
  if (subject.roundCount == 0 || subject.lastLineNumber() == 0) {
    showFailure(tr("There is no position to draw yet."));
    return {};
  }
  std::string error;
  // Made before playback is paused, so a failure here leaves playback running.
  std::unique_ptr<CaptionPainter> caption = CaptionPainter::create(error);
  if (!caption) {
    showFailure(QString::fromStdString(error));
    return {};
  }
  pause();
  const QSize size = tablePixels(form_, panel_);
  const auto shown = [this] { drawShown(form_); };
  std::vector<std::uint8_t> pixels;
  std::array<std::string, 2> lines;
  {
    // `drawing` is declared first and so is destroyed last: the framebuffer is gone before the
    // outside paint ends, on the early return too.
    GlPanel::OutsidePaint drawing(panel_);
    PanelFramebuffer framebuffer(panel_, size.width(), size.height());
    if (!framebuffer.ready()) {
      showFailure(tr("Cannot draw the table offscreen: no framebuffer in the panel's OpenGL context."));
      return {};
    }
    pixels = framebuffer.paint(shown);
    lines = captionLines(captionFacts(subject));
  }
  if (overlays) {
    ResultBanner banner(&form_);
    drawOverlays(form_, panel_, banner, pixels, size);
  }
  // A variable of its own, because the picture is taller than the table once the strip is added.
  int height = size.height();
  caption->addStrip(pixels, size.width(), height, lines);
  return toImage(pixels, size.width(), height);
}

bool WindowExports::exportPosition(const QString& path) {
  const QImage picture = positionPicture();
  if (picture.isNull()) return false;
  const std::string name = localName(path);
  OutputTarget target;
  std::string error = exportTarget(name, ".png", target);
  if (error.empty()) {
    // RGB888 rows are padded to four bytes (101 pixels take 304, not 303). RGBA rows need no
    // padding, so the bytes can be handed on as one block.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> bytes(rgba.constBits(), rgba.constBits() + rgba.sizeInBytes());
    std::unique_ptr<OutputFile> out = OutputFile::open(target, error);
    if (out) writePng(*out, rgba.width(), rgba.height(), bytes, error);
  }
  if (!error.empty()) {
    showFailure(tr("Cannot export the position: %1").arg(QString::fromStdString(error)));
    return false;
  }
  return true;
}

bool WindowExports::exportPage(const QString& path) {
  pause();
  Subject& subject = engine();
  std::string error;
  std::string bytes;
  // From here each step runs only while `error` is empty, so the first failure is the one shown.
  if (subject.roundCount == 0) error = "there is no hand to replay";
  if (error.empty()) {
    std::ifstream in(subject.fileName(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes = std::move(all).str();
    // A log that could not be opened leaves the stream failed and no bytes.
    if (!in && bytes.empty()) error = "cannot read " + subject.fileName();
  }
  PageStart start;
  // The last line read is the most exact start. Without one, the hand is counted from 1, so
  // currRound 0 opens hand 1; with neither, PageStart keeps its defaults.
  if (const ReadLine read = lastReadLine(subject); read.number != 0) {
    start.line = read.number;
  } else if (subject.currRound < subject.roundCount) {
    start.hand = subject.currRound + 1;
    start.turn = subject.currTurn;
  }
  OutputTarget target;
  if (error.empty()) error = exportTarget(localName(path), ".html", target);
  std::string page;
  if (error.empty()) {
    const std::string& log = subject.fileName();
    // Passes the bare file name last. Without a slash rfind gives npos, and npos + 1 wraps to 0,
    // which keeps the whole name.
    page = makePage(bytes, log, start, log.substr(log.rfind('/') + 1), error);
  }
  std::unique_ptr<OutputFile> out;
  // Opened only once the whole page is made, so a page that fails touches no output.
  if (error.empty()) out = OutputFile::open(target, error);
  if (out) {
    if (std::fwrite(page.data(), 1, page.size(), out->stream()) != page.size()) error = "cannot write " + localName(path);
    if (error.empty()) out->commit(error);
  }
  if (!error.empty()) {
    showFailure(tr("Cannot export the web page: %1").arg(QString::fromStdString(error)));
    return false;
  }
  return true;
}

bool WindowExports::copyPosition() {
  const QImage picture = positionPicture();
  if (picture.isNull()) return false;
  QGuiApplication::clipboard()->setImage(picture);
  return true;
}

bool WindowExports::exportHand(const QString& path, const std::function<bool(int done, int total)>& cancelled,
                               bool overlays) {
  Subject& subject = engine();
  if (subject.roundCount == 0 || subject.lastLineNumber() == 0) {
    showFailure(tr("There is no hand to export yet."));
    return false;
  }
  const std::string name = localName(path);
  OutputTarget target;
  std::string error = exportTarget(name, ".gif", target);
  std::unique_ptr<CaptionPainter> caption;
  if (error.empty()) caption = CaptionPainter::create(error);
  std::unique_ptr<OutputFile> out;
  if (error.empty()) out = OutputFile::open(target, error);
  // `out` is null after any of the failures above, so this one test covers them all before
  // anything is replayed.
  if (!out) {
    showFailure(tr("Cannot export the hand: %1").arg(QString::fromStdString(error)));
    return false;
  }

  pause();
  const QSize size = tablePixels(form_, panel_);
  // Taken after the pause, so no timer step can move the position between noting it and the
  // replay.
  const StartingStep start(subject);
  const auto shown = [this] { drawShown(form_); };
  // currRound can have run past the last hand: with 8 hands, 8 becomes 7. The roundCount test
  // above keeps the subtraction from wrapping.
  const std::uint32_t hand = std::min(subject.currRound, subject.roundCount - 1);
  const int turns = static_cast<int>(subject.logs.turnGroupCount(hand)) - 1;
  // Needed before the second replay, because the writer is opened with the full frame size, strip
  // included.
  const int height = size.height() + CaptionPainter::stripHeight(size.width());
  bool stopped = false;
  {
    GlPanel::OutsidePaint drawing(panel_);
    PanelFramebuffer framebuffer(panel_, size.width(), size.height());
    if (!framebuffer.ready()) error = "no framebuffer in the panel's OpenGL context";
    ResultBanner banner(&form_);
    // Both replays draw through this one function, so the palette is counted from the same kind of
    // frames that are then written.
    const auto frame = [&] {
      std::vector<std::uint8_t> pixels = framebuffer.paint(shown);
      if (overlays) {
        // The labels of this step, as playback would show them.
        form_.writeStatusLabels(false);
        drawOverlays(form_, panel_, banner, pixels, size);
      }
      int h = size.height();
      caption->addStrip(pixels, size.width(), h, captionLines(captionFacts(subject)));
      return pixels;
    };
    if (error.empty()) {
      // The hand's win is not printed again. As --animate: one replay counts the frames'
      // colours for the palette, the next writes them; the progress goes by turns, then
      // by frames.
      subject.setSummaryStream(discardedOutput());
      gif::Histogram histogram;
      // Returning false from the callback ends the replay. `frames` later divides the progress, so
      // a count of 0 becomes an error before the writer is opened.
      const std::uint32_t frames = replayHand(subject, hand, 0, UINT32_MAX, [&] {
        histogram.add(frame());
        stopped = cancelled(static_cast<int>(std::min<std::uint32_t>(subject.currTurn, static_cast<std::uint32_t>(turns))),
                            2 * turns);
        return !stopped;
      });
      std::unique_ptr<gif::Writer> writer;
      if (!stopped && frames == 0) error = "the hand has no step to show";
      if (!stopped && error.empty()) {
        writer = gif::Writer::open(out->stream(), size.width(), height, histogram.palette(), error);
      }
      if (writer) {
        // Each frame for the window's step interval, to the GIF's hundredth of a second.
        const int stepMs = static_cast<int>(std::lround(form_.numericUpDown1->value() * 1000));
        // Rounded to the nearest hundredth: 1234 ms, if within the limits, gives 123.
        const int delay = (std::clamp(stepMs, kMinFrameDelayMs, kMaxFrameDelayMs) + 5) / 10;
        std::uint32_t written = 0;
        replayHand(subject, hand, 0, UINT32_MAX, [&] {
          if (!writer->addFrame(frame(), delay, error)) return false;
          ++written;
          // The second half of the bar, rounded up. With 10 turns and 25 frames, the first frame
          // gives 11 of 20, the third 12 and the last exactly 20.
          stopped = cancelled(turns + static_cast<int>((std::uint64_t{written} * static_cast<std::uint64_t>(turns) + frames - 1) / frames),
                              2 * turns);
          return !stopped;
        });
        // The file is committed only when every frame was written, nobody cancelled and the ending
        // succeeded; the last frame is held longer.
        if (error.empty() && !stopped && writer->finish(delay + kLastFrameHoldMs / 10, error)) {
          out->commit(error);
        }
      }
      // Runs after a cancel or an error as well, and before the summary stream is restored, so
      // that going back prints nothing either.
      start.replayBack(subject);
      subject.setSummaryStream(std::cout);
      // The frames rewrote the window's real labels, so they are written again for the restored
      // position.
      if (overlays) form_.writeStatusLabels(form_.atEnd());
    }
  }
  // A cancel is the user's own choice and gets no message.
  if (stopped) return false;
  if (!error.empty()) {
    showFailure(tr("Cannot export the hand: %1").arg(QString::fromStdString(error)));
    return false;
  }
  return true;
}
