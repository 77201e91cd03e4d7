#include "texts/headless.h"

#include <iostream>
#include <optional>
#include <streambuf>
#include <string_view>

#include "analysis/table_reading.h"
#include "texts/big5.h"
#include "review/at_position.h"
#include "texts/status_panel.h"
#include "player/player.h"
#include "draw/pictures.h"
#include "draw/table_view.h"
#include "draw/canvas.h"
#include "replay/subject.h"
#include "tiles/text.h"
#include "tiles/tiles.h"

namespace {

// A tile as the state block writes it: its code, "0" for unknown, "-" for none.
std::string tileText(tiles::Tile t) {
  if (t.isNone()) return "-";
  if (t.isUnknown()) return "0";
  return std::string(t.code());
}

void writeTiles(std::string& out, std::string_view word, const std::vector<tiles::Tile>& list) {
  out += word;
  for (const tiles::Tile t : list) {
    out += ' ';
    out += tileText(t);
  }
  out += '\n';
}

// The meld row: each meld's tiles as drawn (a concealed kong face down at both ends),
// then "|".
void writeMelds(std::string& out, const std::vector<Player::Meld>& melds) {
  out += "door";
  for (const Player::Meld& meld : melds) {
    const std::size_t size = meld.size();
    for (std::size_t i = 0; i < size; ++i) {
      out += ' ';
      if (meld.kind == Player::MeldKind::kConcealedKong && (i == 0 || i + 1 == size)) {
        out += "back";
      } else {
        out += tileText(meld.kind == Player::MeldKind::kChow ? meld.tiles[i] : meld.face());
      }
    }
    out += " |";
  }
  out += '\n';
}

// Reads one line of at most kMaxCommandBytes into `line` (its LF not kept). A longer
// line is read to its end but not stored: `tooLong` is set and `line` holds its start.
bool readCommand(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::streambuf* buffer = in.rdbuf();
  if (!in || buffer == nullptr) return false;
  bool any = false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return any;
    }
    any = true;
    if (c == '\n') return true;
    if (line.size() < kMaxCommandBytes) {
      line += static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
}

}  // namespace

std::string stateBlock(const Subject& s, bool utf8) {
  std::string out;
  out += "cursor round=" + std::to_string(s.currRound) + " turn=" + std::to_string(s.currTurn) +
         " line=" + std::to_string(s.currLine) + " rounds=" + std::to_string(s.roundCount) +
         " turns=" + std::to_string(s.turnCount) + '\n';
  out += "table remain=" + std::to_string(s.remainCount) + " seat=" + std::to_string(s.currSeat) +
         " dealer=" + std::to_string(s.dealer.first) + ',' + std::to_string(s.dealer.second) + " seats=" +
         std::to_string(s.seats[0]) + ',' + std::to_string(s.seats[1]) + ',' + std::to_string(s.seats[2]) + ',' +
         std::to_string(s.seats[3]) + " wind=" + (utf8 ? decodeBig5(s.windText) : s.windText) + '\n';
  for (std::size_t i = 0; i < s.players.size(); ++i) {
    const Player& p = *s.players[i];
    out += "player " + std::to_string(i) + " position=" + std::to_string(p.position) +
           " wind=" + std::to_string(p.wind) + " credit=" + std::to_string(p.credit) +
           " delta=" + std::to_string(p.creditDelta) + " draw=" + tileText(p.drawn) +
           " action=" + std::string(actionPictureName(p.action)) + '\n';
    writeTiles(out, "hand", p.hand);
    writeMelds(out, p.melds);
    writeTiles(out, "bonus", p.bonus);
    out += "discards";
    for (const Player::Discard& d : p.discards) {
      out += ' ';
      out += tileText(d.tile);
      if (d.taken) out += '*';
    }
    out += '\n';
  }
  return out;
}

int runScript(Subject& subject, std::istream& in, std::ostream& out, std::ostream& err, bool utf8) {
  std::optional<Utf8Lines> decoded;
  if (utf8) {
    decoded.emplace(out);
    subject.setSummaryStream(decoded->stream());
  }
  int status = 0;
  std::string line;
  bool tooLong = false;
  // Output that cannot be written (a full disk, a reader gone) ends the script; the
  // caller reports it.
  while (out && readCommand(in, line, tooLong)) {
    if (tooLong) {
      out << std::flush;
      err << "error: bad command: " << text::printable(line.substr(0, 64)) << "... (longer than "
          << kMaxCommandBytes << " bytes)\n"
          << std::flush;
      status = 1;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string_view command(line);
    const std::size_t space = command.find(' ');
    const std::string_view verb = command.substr(0, space);
    const bool bare = space == std::string_view::npos;
    std::uint32_t number = 0;
    const bool numbered = !bare && text::parseCount(command.substr(space + 1), number);
    std::uint64_t lineNumber = 0;
    const bool lined = !bare && text::parseCount(command.substr(space + 1), lineNumber);

    if (bare && verb == "step") {
      const bool more = subject.run();
      out << (more ? "run true\n" : "run false\n") << std::flush;
    } else if (bare && verb == "paint") {
      // Draws on no screen: the position stays as it was.
      drawTable(subject, TableView{}, CueFacts{}, pictures::Catalogue{});
    } else if (bare && verb == "state") {
      out << stateBlock(subject, utf8) << std::flush;
    } else if (bare && verb == "labels") {
      out << labelsBlock(subject) << std::flush;
    } else if (bare && verb == "waits") {
      out << analysis::waitsLines(subject) << std::flush;
    } else if (bare && verb == "efficiency") {
      out << efficiencyLines(subject) << std::flush;
    } else if (verb == "hand" && numbered) {
      subject.setRound(number);
    } else if (verb == "turn" && numbered) {
      subject.setTurn(number);
    } else if (bare && verb == "back") {
      subject.stepBack();
    } else if (verb == "line" && lined && subject.goToLine(lineNumber)) {
      // A line that no step reads is a bad command, below.
    } else {
      out << std::flush;
      err << "error: bad command: " << text::printable(line) << '\n' << std::flush;
      status = 1;
    }
  }
  if (utf8) subject.setSummaryStream(std::cout);  // the decoding stream ends here
  return status;
}

void runSummary(Subject& subject) {
  // Nothing is drawn, and nothing the summary prints depends on a drawing: the steps
  // alone, without a render between them.
  while (subject.run()) {
  }
}

int summaryOfLog(Subject& subject, bool utf8) {
  {
    std::optional<Utf8Lines> decoded;
    if (utf8) {
      decoded.emplace(std::cout);
      subject.setSummaryStream(decoded->stream());
    }
    runSummary(subject);
    subject.setSummaryStream(std::cout);  // the decoding stream ends here
  }
  // Read as the replay went, the file can still fail to read part way.
  if (const GameLog::LoadResult& problem = subject.logs.inputProblem(); !problem) {
    std::cout.flush();
    std::cerr << "mahjong-replay: " << text::printable(problem.problem) << std::endl;
    return 1;
  }
  // The loader has said where the file no longer holds what was read.
  return subject.logs.changedOnDisk() ? 1 : 0;
}

class Utf8Lines::Buffer : public std::streambuf {
 public:
  explicit Buffer(std::ostream& out) : out_(out) {}
  ~Buffer() override {
    if (!line_.empty()) out_ << decodeBig5(line_) << std::flush;
  }

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (c == '\n') {
      out_ << decodeBig5(line_) << '\n';
      line_.clear();
    } else {
      line_ += static_cast<char>(c);
    }
    return c;
  }
  int sync() override {
    out_.flush();
    return out_ ? 0 : -1;
  }

 private:
  std::ostream& out_;
  std::string line_;
};

Utf8Lines::Utf8Lines(std::ostream& out)
    : buffer_(std::make_unique<Buffer>(out)), stream_(std::make_unique<std::ostream>(buffer_.get())) {}
Utf8Lines::~Utf8Lines() {
  stream_.reset();
  buffer_.reset();
}
std::ostream& Utf8Lines::stream() { return *stream_; }
