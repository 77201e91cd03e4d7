/*
 * Drives one replay by moves and jumps, and writes its picture and results as JSON text. The
 * moving functions change the Subject, while frameJson and resultsJson only read it, so a caller
 * moves first and then asks for a new frame. A frame is drawn by the shared table drawing code
 * onto a canvas that records quads, whose picture ids are then turned back into names. Results are
 * read from the replay's logs on each call, their Big5 texts decoded before they are quoted.
 */
#include "web/page_engine.h"

#include <cstdio>

#include "texts/big5.h"
#include "texts/status_panel.h"
#include "draw/canvas.h"
#include "draw/cue_facts.h"
#include "draw/recording_canvas.h"
#include "draw/table_view.h"
#include "replay/subject.h"
#include "results/results.h"
#include "draw/pictures.h"

namespace web {

namespace {

// With 17 significant digits a double reads back as the same value, at the price of longer texts:
// 0.1 becomes 0.10000000000000001. The longest result, sign and exponent included, is 24
// characters, so the buffer holds it.
void number(std::string& out, double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  out += buffer;
}

// Pictures by stand-in ids, 1 to 52 in loading order, so that each quad names its picture.
const pictures::Catalogue& standIns() {
  // Filled once, on the first call; every later frame shares this catalogue, so the ids stay the
  // same from frame to frame.
  static const pictures::Catalogue catalogue = [] {
    pictures::Catalogue c;
    pictures::fillWithStandIns(c);
    return c;
  }();
  return catalogue;
}

// Ids count from 1 and names from 0, so id 1 gives names[0]. Id 0 or one past the list gives an
// empty name.
std::string pictureName(std::uint32_t id) {
  const auto& names = pictures::names();
  if (id >= 1 && id <= names.size()) return std::string(names[id - 1]);
  return {};
}

}  // namespace

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

bool move(Subject& s, Move what) {
  // At the end currRound equals roundCount and names no hand. With 5 hands, currRound is then 5
  // and the hand shown is 4. An empty log is tested first, as roundCount - 1 would wrap round.
  const bool atEnd = s.roundCount > 0 && s.currRound >= s.roundCount;
  // The hand the position is in; at the end, the last one.
  const std::uint32_t shown = s.roundCount == 0 ? 0 : std::min(s.currRound, s.roundCount - 1);
  switch (what) {
    case Move::kStep:
      return s.run();
    case Move::kBack:
      s.stepBack();
      break;
    case Move::kTurnForward:
      if (!atEnd) s.turnForward();
      break;
    case Move::kTurnBack:
      // From the end, one turn back lands on the end of the last hand.
      if (atEnd) {
        s.setRound(s.roundCount - 1);
        s.goToHandEnd();
      } else {
        s.turnBack();
      }
      break;
    case Move::kNextHand:
      // roundCount is read again after this call, so a hand that ensureHand adds can be entered at
      // once. Without a next hand the position stays.
      s.ensureHand(shown + 1);
      if (shown + 1 < s.roundCount) s.setRound(shown + 1);
      break;
    case Move::kPreviousHand:
      if (s.roundCount > 0) s.setRound(shown == 0 ? 0 : shown - 1);
      break;
    case Move::kHandStart:
      if (s.roundCount == 0) break;
      if (atEnd) {
        s.setRound(s.roundCount - 1);
      } else {
        s.goToHandStart();
      }
      break;
    case Move::kHandEnd:
      if (s.roundCount == 0) break;
      // goToHandEnd works on the current hand, so the last hand must be entered first.
      if (atEnd) s.setRound(s.roundCount - 1);
      s.goToHandEnd();
      break;
  }
  return true;
}

bool goToHandTurn(Subject& s, std::uint32_t hand, std::uint32_t turn) {
  // Hand 0 is refused before the subtraction, which would wrap to a huge index.
  if (hand < 1 || !s.ensureHand(hand - 1)) return false;
  if (turn != 0) {
    // The turn box offers turns 1 to turnCount - 1 of the hand.
    s.setRound(hand - 1);
    // turnCount belongs to the hand just entered, so this test must follow setRound.
    if (turn >= s.turnCount) return false;
    s.setTurn(turn);
    return true;
  }
  s.setRound(hand - 1);
  return true;
}

bool goToLine(Subject& s, std::uint64_t line) { return line >= 1 && s.goToLine(line); }

std::string frameJson(const Subject& s) {
  RecordingCanvas canvas;
  {
    ScopedCanvas scoped(canvas);
    beginFrame(canvas);
    drawTable(s, TableView::defaultCues(), cueFacts(s), standIns());
  }
  const StatusTexts texts = statusTexts(s);
  std::string out = "{\"hand\":" + std::to_string(texts.hand) + ",\"turn\":" + std::to_string(texts.turn) +
                    ",\"line\":" + std::to_string(lastReadLine(s).number) + ",\"round\":" + std::to_string(s.currRound) +
                    ",\"hands\":" + std::to_string(s.roundCount) + ",\"turns\":" + std::to_string(s.turnCount) +
                    ",\"labels\":[";
  for (std::size_t i = 0; i < texts.labels.size(); ++i) {
    if (i > 0) out += ',';
    out += jsonString(texts.labels[i]);
  }
  out += "],\"quads\":[";
  // A guess at 160 bytes a quad, to save regrowing the string; longer quads still fit.
  out.reserve(out.size() + canvas.quads.size() * 160);
  bool first = true;
  for (const RecordingCanvas::Quad& q : canvas.quads) {
    if (!first) out += ',';
    first = false;
    out += '[';
    // The name is empty both for an untextured quad and for an unknown picture id; the flag after
    // it tells them apart.
    out += jsonString(q.textured ? pictureName(q.texId) : std::string());
    out += q.textured ? ",1" : ",0";
    for (const auto& p : q.view) {
      out += ',';
      number(out, p.x);
      out += ',';
      number(out, p.y);
    }
    for (const auto& p : q.texCoords) {
      out += ',';
      number(out, p.x);
      out += ',';
      number(out, p.y);
    }
    for (const double c : q.colour) {
      out += ',';
      number(out, c);
    }
    out += ']';
  }
  out += "]}";
  return out;
}

std::string resultsJson(const Subject& s) {
  const std::vector<results::Entry> entries = results::readResults(s.logs);
  std::string out = "{\"hands\":[";
  bool first = true;
  // A log cut from a longer game: its first scoring hand's changes count from the
  // scores it starts with, as the whole game's do.
  bool scored = false;
  // A copy on purpose: the changes adjusted below are for the output only, and standings gets the
  // entries as they were read.
  for (results::Entry e : entries) {
    // If a seat starts with 300 and its first change reads 340, 40 is written. The flag is set
    // after this step, so the first scoring hand is itself adjusted.
    if (e.changes && !scored) {
      for (std::size_t i = 0; i < 4; ++i) (*e.changes)[i] -= s.startScores()[i];
    }
    if (e.scores) scored = true;
    // Skipped only after the flag is updated, so a cut-off hand with scores still counts as the
    // first scoring one.
    if (e.cutOff) continue;
    if (!first) out += ',';
    first = false;
    out += "{\"hand\":" + std::to_string(e.hand) + ",\"first\":" + std::to_string(e.firstLine) +
           ",\"last\":" + std::to_string(e.lastLine) + ",\"wind\":" + jsonString(e.wind ? decodeBig5(*e.wind) : "") +
           ",\"dealer\":" + (e.dealer ? std::to_string(*e.dealer) : "null") +
           ",\"ending\":" + jsonString(std::string(results::endingName(e.ending))) + ",\"wins\":[";
    for (std::size_t i = 0; i < e.wins.size(); ++i) {
      const results::Win& w = e.wins[i];
      if (i > 0) out += ',';
      // The summary text is preferred to the win's own text. Decoding must come before quoting:
      // the second byte of a Big5 character can be 0x5C, which jsonString would escape as a
      // backslash.
      out += "{\"winner\":" + std::to_string(w.winner) + ",\"from\":" + (w.from ? std::to_string(*w.from) : "null") +
             ",\"tai\":" + (w.tai ? std::to_string(*w.tai) : "null") +
             ",\"text\":" + jsonString(w.summaryText ? decodeBig5(*w.summaryText) : decodeBig5(w.text)) + "}";
    }
    out += "],\"scores\":";
    if (e.scores) {
      out += '[';
      for (std::size_t i = 0; i < 4; ++i) {
        if (i) out += ',';
        out += std::to_string((*e.scores)[i]);
      }
      out += ']';
    } else {
      out += "null";
    }
    out += ",\"changes\":";
    if (e.changes) {
      out += '[';
      for (std::size_t i = 0; i < 4; ++i) {
        if (i) out += ',';
        out += std::to_string((*e.changes)[i]);
      }
      out += ']';
    } else {
      out += "null";
    }
    out += '}';
  }
  out += "],\"standings\":[";
  // A slice without a score record stands where the game stood on entering it, as the
  // labels show it all along.
  const auto table = results::standings(entries, s.startScores());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const results::Standing& st = table[i];
    if (i > 0) out += ',';
    out += "{\"seat\":" + std::to_string(st.seat) + ",\"rank\":" + std::to_string(st.rank) +
           ",\"score\":" + std::to_string(st.score) + ",\"wins\":" + std::to_string(st.wins) +
           ",\"selfDrawn\":" + std::to_string(st.selfDrawn) + ",\"dealtIn\":" + std::to_string(st.dealtIn) + "}";
  }
  out += "]}";
  return out;
}

}  // namespace web
