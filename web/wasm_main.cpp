// The page's WebAssembly module: the engine behind a few C functions the page's script
// calls. The log is a file of the module's memory file system, written by the script.

#include <emscripten/emscripten.h>

#include <memory>
#include <ostream>
#include <string>

#include "texts/big5.h"
#include "replay/subject.h"
#include "web/big5_table.h"
#include "web/page_engine.h"

namespace {

Subject* subject = nullptr;
std::string reply;  // the text the last call returned, alive until the next call

const char* answer(std::string text) {
  reply = std::move(text);
  return reply.c_str();
}

}  // namespace

// The status texts decode Big5 as the desktop does, from the table.
std::string decodeBig5(std::string_view bytes) { return web::decodeCp950Table(bytes); }

extern "C" {

// Opens the log at `path`; returns "" or why it cannot be used. Opened again, the
// replay starts afresh, as after the first opening.
EMSCRIPTEN_KEEPALIVE const char* mj_open(const char* path) {
  if (subject != nullptr) {
    const GameLog::LoadResult loaded = subject->open(path);
    return answer(loaded ? std::string() : loaded.problem);
  }
  // The page's one replay, kept for the page's life.
  static std::unique_ptr<Subject> owned;
  owned = std::make_unique<Subject>(path);
  subject = owned.get();
  // The summary lines a replay prints have no place on the page.
  static std::ostream nowhere(nullptr);
  subject->setSummaryStream(nowhere);
  return answer(subject->loadProblem());
}

// A move (web::Move); 0 when a forward step found the log used up, else 1.
// The scores the log's first hand starts with (a page of some hands of a longer game);
// the replay starts afresh from them.
EMSCRIPTEN_KEEPALIVE void mj_start_scores(int a, int b, int c, int d) {
  if (subject == nullptr) return;
  subject->setStartScores({a, b, c, d});
  subject->startAtHand(0);
}

EMSCRIPTEN_KEEPALIVE int mj_move(int what) {
  if (subject == nullptr || what < 0 || what > 7) return 1;
  return web::move(*subject, static_cast<web::Move>(what)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int mj_hand_turn(int hand, int turn) {
  if (subject == nullptr || hand < 1 || turn < 0) return 0;
  return web::goToHandTurn(*subject, static_cast<std::uint32_t>(hand), static_cast<std::uint32_t>(turn)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int mj_line(double line) {
  if (subject == nullptr || !(line >= 1) || line > 9e15) return 0;
  return web::goToLine(*subject, static_cast<std::uint64_t>(line)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* mj_frame() { return answer(subject ? web::frameJson(*subject) : "{}"); }

EMSCRIPTEN_KEEPALIVE const char* mj_results() { return answer(subject ? web::resultsJson(*subject) : "{}"); }

}
