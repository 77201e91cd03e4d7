#include "app/picture_session.h"

#include <GL/gl.h>

#include <ostream>

#include "player/player.h"
#include "render/canvas.h"
#include "render/cue_facts.h"
#include "render/table_view.h"
#include "render/gl_canvas.h"
#include "render/offscreen.h"
#include "render/texture_app.h"
#include "replay/subject.h"
#include "tiles/text.h"
#include "tiles/tiles.h"

bool parseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  if (!text::parseCount(text.substr(0, x), w) || !text::parseCount(text.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > OffscreenContext::kMaxSide || h > OffscreenContext::kMaxSide) return false;
  // Written only after both sides have passed, so a refused size leaves the caller's width and
  // height as they were.
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool endsInExtension(std::string_view name, std::string_view extension) {
  // Without this test the subtraction below would wrap for a name shorter than the extension, and
  // substr would throw.
  if (name.size() < extension.size()) return false;
  std::string tail(name.substr(name.size() - extension.size()));
  // Only the name is lowered, and only A to Z: "OUT.PNG" matches ".png", but an `extension` given
  // in capitals would match nothing.
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == extension;
}

std::string missingPicturesProblem() {
  const auto& missing = TextureApp::missingPictureNames();
  if (missing.empty()) return {};
  const TextureApp::PictureFolder& folder = TextureApp::pictureFolder();
  const std::string count = std::to_string(missing.size()) + " of " + std::to_string(tiles::kPictureCount);
  // Two different failures: here the folder was found but some files in it did not load; below no
  // folder was found, so the places tried are listed and the first picture's name shows what was
  // looked for.
  if (folder.found) return count + " pictures did not load from " + folder.path;
  std::string searched;
  for (const std::string& place : folder.searched) searched += (searched.empty() ? "" : ", ") + place;
  return count + " pictures are missing: no " + std::string(tiles::pictureNames()[0]) + ".png in " + searched;
}

std::vector<std::uint8_t> paintFrame(OffscreenContext& offscreen, bool keepProportions, bool cues) {
  offscreen.makeCurrent();
  const int width = offscreen.width();
  const int height = offscreen.height();
  if (keepProportions) {
    // As the window draws it: the table at its design aspect, centred; the clear still
    // covers the whole picture, so the bars beside it are white.
    const TableRect table = proportionalTable(width, height);
    // OpenGL counts y from the bottom edge and the table's rectangle from the top. With a height
    // of 101 and a table 90 high at y 5, the viewport starts at 101 - 5 - 90 = 6.
    glViewport(table.x, height - table.y - table.height, table.width, table.height);
  }
  GlCanvas canvas;
  {
    ScopedCanvas scoped(canvas);
    beginFrame(canvas);
    if (cues) {
      drawTable(*morvane::morvane, TableView::defaultCues(), cueFacts(*morvane::morvane));
    } else {
      morvane::morvane->render();
    }
  }
  // The table is opaque, as on screen: a cue blended over it must not leave the
  // framebuffer's alpha below one.
  std::vector<std::uint8_t> pixels = offscreen.readPixels();
  // Alpha is the fourth byte of each RGBA pixel: indices 3, 7, 11 and so on.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

std::ostream& discardedOutput() {
  // A stream with no buffer is in a failed state from the start, so each insertion does nothing.
  // It is static so that the returned reference stays valid.
  static std::ostream stream(nullptr);
  return stream;
}

// The values must follow the order of Cursor's fields, which is also the order of comparison:
// hand, then turn, then line. returnTo's `<` depends on it.
Cursor cursorOf(const Subject& subject) { return {subject.currRound, subject.currTurn, subject.currLine}; }

std::uint32_t replayHand(Subject& subject, std::uint32_t hand, std::uint32_t from, std::uint32_t to,
                         const std::function<void()>& draw, const std::function<bool()>& frame) {
  if (hand >= subject.roundCount) return 0;
  std::uint32_t framed = 0;
  subject.setRound(hand);
  // After a step the cursor's hand and turn are those of the line it read last.
  for (bool stepped = subject.currRound == hand; stepped && subject.currRound == hand; stepped = subject.run()) {
    if (subject.currTurn > to) break;
    if (subject.currTurn >= from) {
      // Counted before the call, so the step at which `frame` asks to stop is included. `draw` is
      // not called for a step in the range: `frame` has to do what painting it needs.
      ++framed;
      if (!frame()) break;
    } else {
      draw();
    }
  }
  return framed;
}

void returnTo(Subject& subject, const Cursor& cursor, std::uint64_t line, const std::function<void()>& draw) {
  if (subject.roundCount == 0) return;
  if (line != 0 && subject.goToLine(line) && cursorOf(subject) == cursor) return;
  // A cursor at the log's end may name a hand past the last: with 10 hands, round 10 becomes 9.
  // The empty log was turned away above because roundCount - 1 would wrap.
  subject.setRound(std::min(cursor.round, subject.roundCount - 1));
  // Steps only move the cursor forward: one that passes the wanted place stops there.
  while (cursorOf(subject) < cursor) {
    // Drawing comes before the step, so the step finally reached is left undrawn and its one-shot
    // slots are still set for the caller's paint.
    draw();
    if (!subject.run()) break;
  }
}
