#pragma once
// What the files of the game log share and no one else sees: the builder that files
// lines into hands (game_log_builder.cpp), the hands kept in memory (hand_cache.cpp), the
// input still being read (game_log.cpp), and the coding of a stored line.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "replay/game_log.h"
#include "replay/line_scan.h"
#include "replay/stream_hash.h"

namespace game_log_coding {

inline void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

inline std::uint64_t getVarint(const char* data, std::uint64_t& pos) {
  std::uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(data[pos++]);
    v |= std::uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) return v;
  }
}

}  // namespace game_log_coding

// Reads a log a piece at a time, cuts it into lines, tells each line's kind and files it
// into the hand being collected, which is appended to the stored text as it grows.
class GameLog::Builder {
 public:
  enum class Mode {
    kKeep,     // every hand kept in the log's memory
    kFind,     // a regular file: each hand's place and hash noted, its lines let go
    kAgain,    // hands read again from their place, their lines numbered from `lineBefore`
  };

  Builder(GameLog& log, FindingSink notice, std::string name, Mode mode = Mode::kKeep, std::uint64_t lineBefore = 0);

  // False once the log has been judged to be in the wrong encoding.
  bool feed(std::string_view bytes);
  // The log it files into, which may have moved since the last call.
  void rebind(GameLog& log) { log_ = &log; }
  const LoadResult& result() const { return result_; }
  // A followed file that has caught up with the writer: judged on what there is.
  bool judgeNow();
  // The input is over: files a last line without a line end and drops the open hand.
  LoadResult finish();
  void reserve(std::uint64_t bytes);
  // The hashes of the hands a kAgain builder read.
  const std::vector<std::uint32_t>& hashes() const { return hashes_; }

 private:
  // The unfinished hand is dropped; the results still name where it was and its header.
  void keepCutOff();
  // A hand's header: five fields, 風 in field 1.
  static bool isHeader(std::string_view line);
  bool judge();
  void tell(std::uint64_t line, std::string message, bool definedDrop);
  // Cuts bytes into lines; a line cut by the end of the piece waits for the next one.
  void cut(std::string_view bytes);
  // Part of a line that is not whole in the piece, or too long to keep.
  void gather(const char* p, std::size_t length, bool lf);
  // Hashes the open hand's bytes up to `to`.
  void hashTo(const char* to);
  // The line gathered in partial_ is complete; `lf` when a line end closed it.
  void endLine(bool lf);
  // Files the usual lines, from marks[k] on while they come: turn lines of an open hand
  // that follow the line before, field 0 of one to three digits and not five fields
  // (which would be looked at for a header). They are filed as file() would file them
  // (only counted while a file's hands are found and their lines not kept), with the
  // state in registers; `p` moves past them. The place of the first other line, which
  // process() then files.
  std::size_t fileTurnLines(const line_scan::LineMark* marks, std::size_t k, std::size_t count, const char*& p);
  // One whole line, without its LF, with its commas counted (at least up to six: only
  // five fields matter; a CR before the LF is no comma) and the place of its first comma.
  void process(std::string_view line, std::size_t commas, std::size_t firstComma);
  bool workingEmpty() const { return log_->groups_.size() == handGroup_; }
  // Appends one line to the working hand, in file order: to its last group when the
  // turn is the same, else as a new group (the turns then out of order when lower).
  void file(std::uint32_t turn, std::string_view line, bool endLine = false);
  // The entries of lines only counted: one byte each, a length of 0 and no number.
  void writeZeros();
  // A line and the distance of its number from the line stored before it.
  static void putEntry(std::string& out, std::string_view line, std::int64_t distance);
  // Orders the working hand's groups by turn, merging groups of one turn (their lines
  // stay in file order), and cuts off the groups above the end line's turn.
  void sortHand();
  void closeHand();
  // What the hand's bytes, from its first line to its end line's line end, and its count
  // of lines were, to tell when it is read again whether they changed.
  std::uint32_t foldedHash();
  // Hands the working hand's lines, just found, to the hand cache as a log of that hand.
  void handOver();

  // Group starts are 32-bit offsets into their hand's text.
  static constexpr std::uint64_t kMaxHandText = std::uint64_t{3} << 30;
  static constexpr std::size_t kKeptRoom = std::size_t{4} << 20;

  GameLog* log_;  // set again before each use: the log may have moved
  FindingSink notice_;
  std::string name_;
  Mode mode_;
  LoadResult result_;
  bool judged_ = false;
  std::string sample_;
  std::string held_;  // bytes read before the encoding was judged
  bool stopped_ = false;
  // The line being read across pieces.
  std::string partial_;
  std::uint64_t partialLength_ = 0;
  bool tooLong_ = false;
  std::uint64_t lineNumber_ = 0;
  // Byte offsets from where reading began: of the line being read, and past what is read.
  std::uint64_t lineBegin_ = 0;
  std::uint64_t consumed_ = 0;
  // The working hand's place in the file and the hash of its lines.
  std::uint64_t rangeBegin_ = 0;
  std::uint64_t rangeLineBefore_ = 0;
  static constexpr std::size_t kMarks = 256;  // lines found per scan
  std::size_t zeros_ = 0;  // entries of the working hand not yet written (see writeZeros)
  stream_hash::StreamHash handHash_;
  // The open hand's bytes in the piece being cut from run_ on are not hashed yet; the line
  // being filed ends at lineEnd_ (past its LF).
  const char* run_ = nullptr;
  const char* lineEnd_ = nullptr;
  // The line being filed is the one gathered in partial_, and a line end closed it.
  bool inPartial_ = false;
  bool partialEnded_ = false;
  std::vector<std::uint32_t> hashes_;
  // The working hand: its groups from handGroup_, its text from handText_.
  std::size_t handGroup_ = 0;
  std::uint64_t handText_ = 0;
  std::uint32_t currentTurn_ = 0;
  std::uint64_t handFirstNumber_ = 0;
  std::uint64_t lastNumber_ = 0;
  bool ordered_ = true;
  bool capTold_ = false;
  std::uint64_t workingFirstLine_ = 0;
  std::uint64_t handBytes_ = 0;  // of the working hand's lines
  std::optional<std::pair<std::uint64_t, std::string>> header_;  // kFind: the working hand's header
  bool workingHasText_ = false;  // blank lines alone at the end lose nothing
  bool keepHand_ = false;  // kFind: the working hand's lines are kept for the cache
};

// Hands read again from the file, a few neighbours at a time: a log of just those.
struct GameLog::CachedHand {
  std::uint32_t firstHand = 0;
  std::uint64_t lastUse = 0;
  bool changed = false;  // read again, the file no longer held all the hands asked for
  GameLog log;  // hands firstHand, firstHand + 1, ...
};

// The input still being read: the builder with its open hand and partial line.
struct GameLog::Reader {
  std::unique_ptr<Builder> builder;
  FindingSink notice;
  bool follow = false;
  bool regular = false;
  bool fifo = false;  // a named FIFO or a pipe
  std::string piece;
  // A followed file's bytes read so far, to tell later that they are all still there.
  stream_hash::StreamHash prefix;
};
