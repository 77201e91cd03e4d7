/*
 * Builds a single web page that replays a log without a network, and writes it to the output.
 * htmlCommand reads the options through a PictureSession, checks the wanted position against the
 * loaded log, cuts the log's bytes when --hands is given, and passes them with the start position
 * to makePage. makePage fills the template's two marks: one with JSON that holds the pictures, the
 * compressed log and the start, the other with the title. Helpers report trouble as a returned
 * message or in an `error` string, and the output is committed only after the whole page has been
 * written.
 */
#include "cli/html_command.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

#include "cli/picture_session.h"
#include "gl/program_module.h"
#include "gl/texture_app.h"
#include "replay/subject.h"
#include "results/results.h"
#include "tiles/text.h"
#include "draw/pictures.h"
#include "web/page_engine.h"

namespace {

constexpr std::string_view kHtmlUsage =
    "usage: mahjong-replay --html OUT.html|- [--hands A-B] [--hand N [--turn T] | --line L]\n"
    "                      [--tiles DIR] [--title TEXT] [--] LOG\n";
constexpr std::string_view kTemplateName = "mahjong-replay-page.html";
// The largest picture file a page embeds; a tile is a few kilobytes.
constexpr std::uintmax_t kMaxPictureBytes = 4u << 20;
// The largest log a page holds: the browser keeps it whole, twice.
constexpr std::uintmax_t kMaxLogBytes = 256u << 20;

// An empty field means that the option was not given, which is also how a repeated option is
// noticed. firstHand and lastHand are set together.
struct HtmlOptions {
  std::optional<std::uint32_t> hand, turn, firstHand, lastHand;
  std::optional<std::uint64_t> line;
  std::optional<std::string> title;
};

// Returns an empty string when the value was taken, else the message to show. The last branch
// takes whatever is left as --line, so a new option needs its own branch before it.
std::string takeValue(std::string_view option, std::string_view value, HtmlOptions& o) {
  std::uint32_t number = 0;
  if (option == "--title") {
    if (o.title) return "--title given twice";
    o.title = std::string(value);
  } else if (option == "--hands") {
    if (o.firstHand) return "--hands given twice";
    // Split at the first dash: "3-7" gives 3 and 7, while "5" (no dash), "0-2" (hands start at 1)
    // and "7-3" (A above B) are refused.
    const std::size_t dash = value.find('-');
    std::uint32_t a = 0, b = 0;
    const bool ok = dash != std::string_view::npos && text::parseCount(value.substr(0, dash), a) &&
                    text::parseCount(value.substr(dash + 1), b) && a >= 1 && b >= a;
    if (!ok) return "--hands needs A-B, hands from 1 with A not above B, not '" + text::printable(value) + "'";
    o.firstHand = a;
    o.lastHand = b;
  } else if (option == "--hand" || option == "--turn") {
    // Both options share one check through this reference. 0 is refused because PageStart uses 0
    // for a position that was not given.
    auto& slot = option == "--hand" ? o.hand : o.turn;
    if (slot) return std::string(option) + " given twice";
    if (!text::parseCount(value, number) || number < 1) {
      return std::string(option) + " needs a " + (option == "--hand" ? "hand" : "turn") + " number from 1, not '" +
             text::printable(value) + "'";
    }
    slot = number;
  } else {
    std::uint64_t line = 0;
    if (o.line) return "--line given twice";
    if (!text::parseCount(value, line) || line < 1) return "--line needs a line number from 1, not '" + text::printable(value) + "'";
    o.line = line;
  }
  return {};
}

// An empty file counts as read: it gives no bytes and true. The limit is in bytes and is shown
// shifted back to MB, so 4u << 20 reads as 4 MB.
bool readFile(const std::string& path, std::uintmax_t limit, std::string& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  bytes = std::move(all).str();
  if (bytes.size() > limit) {
    error = path + " is larger than " + std::to_string(limit >> 20) + " MB";
    return false;
  }
  return true;
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of three bytes becomes four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for an input of less than two
  // bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte from 0x80 up would be extended with one bits
    // and make the index v >> 18 run past the table.
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One byte left over gives two digits and "==", two bytes give three digits and "=". The single
  // byte "M" (77) gives 77 >> 2 = 19, T, then its low two bits shifted up, 16, Q: "TQ==".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// zlib's deflate, which the browser's DecompressionStream("deflate") reads.
bool deflateBytes(const std::string& in, std::string& out) {
  // compressBound gives the worst case, so compress2 has room for any input. `size` goes in as the
  // room and comes back as the length used, to which the second resize trims the string. 9 is
  // zlib's strongest level.
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  out.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                static_cast<uLong>(in.size()), 9) != Z_OK) {
    return false;
  }
  out.resize(size);
  return true;
}

// An apostrophe passes through unchanged, so the result fits element text and attributes in double
// quotes, not attributes in single quotes.
std::string htmlEscape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a replacement that holds `from` is not
  // expanded again. `from` must not be empty: it would match everywhere and the loop would not
  // end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The page template: beside the program (the build tree), or installed.
bool readTemplate(std::string& page, std::string& error) {
  // data() ends in a null character here because the view covers a whole string literal.
  const std::vector<std::string> candidates = programModuleCandidates(kTemplateName.data());
  std::vector<std::string> places;
  for (const std::string& c : candidates) places.push_back(c);
  if (!candidates.empty()) {
    // Keeps the slash: "bin/x.html" gives "bin/". Without a slash, npos + 1 wraps to 0 and the
    // folder is empty, which makes the path relative.
    const std::string folder = candidates.front().substr(0, candidates.front().rfind('/') + 1);
    places.push_back(folder + "../share/mahjong-replay/page.html");
  }
  for (const std::string& place : places) {
    // The first place that can be opened decides; if reading it then fails, the later places are
    // not tried.
    std::ifstream probe(place, std::ios::binary);
    if (probe) return readFile(place, 64u << 20, page, error);
  }
  error = "no page template (" + std::string(kTemplateName) +
          ") beside the program: this build has no web page (configure with -DMAHJONG_WEB=ON after scripts/setup web)";
  return false;
}

// The bytes of lines `first` to `last` (1-based) of `bytes`, each with its line end.
std::string linesOf(const std::string& bytes, std::uint64_t first, std::uint64_t last) {
  std::size_t start = 0, at = 0;
  std::uint64_t line = 1;
  for (; at < bytes.size() && line <= last; ++at) {
    if (bytes[at] != '\n') continue;
    ++line;
    if (line == first) start = at + 1;
  }
  if (first <= 1) start = 0;
  return bytes.substr(start, at - start);
}

// JSON text that may sit inside a <script> element.
std::string scriptSafe(std::string json) {
  // A "</script" inside a JSON string would end the element early. "\/" is JSON's other spelling
  // of "/", so the parsed data stays the same.
  replaceAll(json, "</", "<\\/");
  return json;
}

}  // namespace

// Reads the template itself, apart from htmlCommand's early test of it. In `start` a line wins
// over a hand, and a turn is written only with a hand.
std::string makePage(const std::string& logBytes, const std::string& logName, const PageStart& start,
                     const std::string& title, std::string& error) {
  std::string page;
  if (!readTemplate(page, error)) return {};
  std::string data = "{\"pictures\":{";
  const std::string& tiles = TextureApp::tileFolder();
  const std::string& fallback = TextureApp::pictureFolder().path;
  bool first = true;
  for (const std::string_view name : pictures::names()) {
    std::string bytes;
    const std::string file = std::string(name) + ".png";
    std::string ignored;
    // The tiles folder's PNG picture first, else the default one.
    if (tiles.empty() || !readFile(tiles + file, kMaxPictureBytes, bytes, ignored) || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
      if (!readFile(fallback + file, kMaxPictureBytes, bytes, error)) return {};
    }
    data += first ? "\"" : ",\"";
    first = false;
    data += std::string(name) + "\":\"" + base64(bytes) + "\"";
  }
  std::string packed;
  if (!deflateBytes(logBytes, packed)) {
    error = "cannot compress the log";
    return {};
  }
  // The log's name in the page's file system: its own letters only.
  std::string safeName;
  // "logs/my game.csv" becomes "my_game.csv". The loop goes by bytes, so a letter of two bytes in
  // UTF-8 becomes two underscores.
  for (const char c : logName.substr(logName.rfind('/') + 1)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    safeName += plain ? c : '_';
  }
  // A path that ends in a slash leaves nothing, and the dot names mean folders, so these get a
  // fixed file name.
  if (safeName.empty() || safeName == "." || safeName == "..") safeName = "game.csv";
  data += "},\"compressed\":true,\"log\":\"" + base64(packed) + "\",\"logName\":" + web::jsonString(safeName) +
          ",\"start\":{";
  if (start.line != 0) {
    data += "\"line\":" + std::to_string(start.line);
  } else if (start.hand != 0) {
    data += "\"hand\":" + std::to_string(start.hand) + ",\"turn\":" + std::to_string(start.turn);
  }
  data += "}";
  if (start.scores) {
    data += ",\"startScores\":[";
    for (std::size_t i = 0; i < 4; ++i) data += (i ? "," : "") + std::to_string((*start.scores)[i]);
    data += ']';
  }
  data += "}";
  // The data first: the title may hold the other mark.
  replaceAll(page, "@@DATA@@", scriptSafe(data));
  // The data brings no title mark of its own: neither base64 nor the cleaned log name can hold an
  // '@'.
  replaceAll(page, "@@TITLE@@", htmlEscape(title));
  return page;
}

int htmlCommand(int argc, char** argv) {
  PictureSession session({"--html", kHtmlUsage, "OUT.html", ".html"});
  HtmlOptions o;
  const std::string problem = session.parseArguments(
      argc, argv, {"--hand", "--turn", "--line", "--hands", "--title"},
      [&](std::string_view option, std::string_view value) { return takeValue(option, value, o); },
      [&]() -> std::string {
        // --hands goes with either form: it chooses what the page holds, the others where it
        // opens.
        if (o.line && (o.hand || o.turn)) return "--line cannot be given with --hand or --turn";
        return {};
      });
  if (!problem.empty()) return session.badArguments(problem);
  const PictureOptions& picture = session.options;
  if (picture.sizeGiven || picture.caption || picture.cues || picture.keepProportions) {
    return session.badArguments("the page draws the table as the window does: no --size, --caption, --cues or --keep-proportions");
  }
  std::string page, error;
  // The template first: without the web build there is nothing to fill in.
  if (!readTemplate(page, error)) return session.failure(error);
  if (const std::optional<int> status = session.openOutput()) return *status;
  if (const std::optional<int> status = session.loadLog(false, "nothing to replay")) return *status;
  Subject& subject = *session.subject;
  // The replay is moved below only to check positions and read scores, so its summary text is not
  // wanted.
  subject.setSummaryStream(discardedOutput());

  std::string bytes;
  if (!readFile(picture.log, kMaxLogBytes, bytes, error)) return session.failure(error);
  PageStart start;
  if (o.firstHand) {
    // Only hands A to B, and the page counts them from 1.
    const std::vector<results::Entry> entries = results::readResults(subject.logs);
    std::uint32_t hands = 0;
    // Hands cut off are not counted. The check of B against this count also keeps both indexes
    // into `entries` in range.
    for (const results::Entry& e : entries) hands += e.cutOff ? 0 : 1;
    if (*o.lastHand > hands) {
      return session.badArguments("--hands " + std::to_string(*o.firstHand) + "-" + std::to_string(*o.lastHand) + ": " +
                                  picture.log + " has " + std::to_string(hands) + " hands");
    }
    const std::uint64_t firstLine = entries[*o.firstHand - 1].firstLine;
    bytes = linesOf(bytes, firstLine, entries[*o.lastHand - 1].lastLine);
    if (o.hand && (*o.hand < *o.firstHand || *o.hand > *o.lastHand)) {
      return session.badArguments("--hand " + std::to_string(*o.hand) + " is not among --hands");
    }
    if (o.line && (*o.line < firstLine || *o.line > entries[*o.lastHand - 1].lastLine)) {
      return session.badArguments("--line " + std::to_string(*o.line) + " is not in --hands");
    }
    // The scores playing on from the game's start holds on entering hand A, as the
    // window's hand jump shows them; the page's replay starts from them.
    subject.startAtHand(*o.firstHand - 1);
    std::array<std::int32_t, 4> scores{};
    for (std::size_t i = 0; i < 4; ++i) scores[i] = subject.players[i]->credit;
    start.scores = scores;
    if (o.hand) start.hand = *o.hand - *o.firstHand + 1;
    if (o.line) start.line = *o.line - firstLine + 1;
    if (o.turn) {
      start.turn = *o.turn;
      // A --turn without --hand means the page's first hand, which is hand A of the log.
      if (!o.hand) start.hand = 1;
    }
  } else {
    // The position is checked here, so that the page never opens somewhere else.
    if (o.line && !web::goToLine(subject, *o.line)) {
      return session.badArguments("--line " + std::to_string(*o.line) + ": line " + std::to_string(*o.line) + " of " +
                                  picture.log + " is in no hand");
    }
    const std::uint32_t hand = o.hand.value_or(1);
    if ((o.hand || o.turn) && !web::goToHandTurn(subject, hand, o.turn.value_or(0))) {
      // The move fails for a missing hand or a missing turn; ensureHand, which counts from 0,
      // tells which one to name.
      if (!subject.ensureHand(hand - 1)) {
        return session.badArguments("--hand " + std::to_string(hand) + ": " + picture.log + " has " +
                                    std::to_string(subject.roundCount) + " hands");
      }
      // Turn 0 is part of turnCount, so a count of 19 reads "turns 1 to 18" and a count of 1 reads
      // "no turns".
      return session.badArguments("--turn " + std::to_string(*o.turn) + ": hand " + std::to_string(hand) + " of " +
                                  picture.log + " has " +
                                  (subject.turnCount > 1 ? "turns 1 to " + std::to_string(subject.turnCount - 1) : "no turns"));
    }
    if (o.line) start.line = *o.line;
    if (o.hand || o.turn) {
      start.hand = hand;
      start.turn = o.turn.value_or(0);
    }
  }
  const std::string title = o.title.value_or(picture.log.substr(picture.log.rfind('/') + 1));
  page = makePage(bytes, picture.log, start, title, error);
  if (page.empty()) return session.failure(error);
  // A short write leaves `error` empty and gets the general message, while a failed commit can
  // give its own reason.
  if (std::fwrite(page.data(), 1, page.size(), session.out->stream()) != page.size() || !session.out->commit(error)) {
    if (error.empty()) error = "cannot write " + picture.output;
    return session.failure(error);
  }
  return 0;
}
