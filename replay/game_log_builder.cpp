/*
 * Turns log bytes, fed in pieces, into the hands of a GameLog. feed holds bytes back until the
 * encoding is judged, then cut splits them at line ends: runs of numbered lines go through
 * fileTurnLines, other lines through process and file, and a line split across pieces is gathered
 * first. An end line makes closeHand seal the open hand; finish comes last and drops a hand still
 * open. The open hand is the tail of the log's text_ and groups_, from handText_ and handGroup_
 * on, so sealing or dropping it means moving those marks or cutting back to them.
 */
#include "replay/game_log_internal.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <numeric>

#include "replay/line_kind.h"
#include "replay/log_encoding.h"
#include "tiles/text.h"
#include "tiles/words.h"

// The builder: cuts the bytes read into lines (with the line scan), tells each line's kind
// and files it into the hand being collected: in memory, or for a regular file only the
// hand's place, its hash and its turn groups, the lines' bytes being read again when used.

using game_log_coding::putVarint;
using line_scan::LineMark;
using line_scan::LineScanFn;
using line_scan::lineScan;
using log_encoding::kEncodingSample;
using log_encoding::wrongEncoding;

namespace {

// Turn numbers are signed 32-bit in the window's turn box; higher ones cannot be shown.
constexpr std::uint64_t kMaxTurn = 0x7FFFFFFF;

// Big5 bytes can be negative where char is signed, which std::isdigit does not accept; plain
// comparisons take any char.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Starting the count at lineBefore gives hands read from the middle of a file their real line
// numbers; the first line processed is lineBefore + 1.
GameLog::Builder::Builder(GameLog& log, FindingSink notice, std::string name, Mode mode, std::uint64_t lineBefore)
    : log_(&log), notice_(std::move(notice)), name_(std::move(name)), mode_(mode), lineNumber_(lineBefore) {
  log_->clear();
  // A hand read again was judged when the file was first read.
  if (mode == Mode::kAgain) judged_ = true;
}

// False means no more bytes should be fed: the encoding is wrong or filing has stopped. While the
// sample is short, bytes are kept in both sample_ and held_. The call that completes the sample
// cuts held_ first and then its own bytes, which were not added to held_, so nothing is filed
// twice or out of order.
bool GameLog::Builder::feed(std::string_view bytes) {
  if (!judged_) {
    sample_.append(bytes.substr(0, kEncodingSample - std::min(sample_.size(), kEncodingSample)));
    if (sample_.size() < kEncodingSample) {
      held_.append(bytes);
      return true;
    }
    if (!judge()) return false;
    const std::string held = std::move(held_);
    held_.clear();
    cut(held);
  }
  cut(bytes);
  return !stopped_;
}

// Judges from a sample shorter than kEncodingSample, for input that may not grow soon, and files
// what was held. An empty sample stays unjudged, so the first bytes to arrive still decide.
bool GameLog::Builder::judgeNow() {
  if (judged_ || sample_.empty()) return true;
  if (!judge()) return false;
  const std::string held = std::move(held_);
  held_.clear();
  cut(held);
  return !stopped_;
}

GameLog::LoadResult GameLog::Builder::finish() {
  if (!judged_ && !judge()) return result_;
  if (!held_.empty()) {
    const std::string held = std::move(held_);
    held_.clear();
    cut(held);
  }
  if (!stopped_ && partialLength_ > 0) {
    // The bytes of this last line were gathered, and hashed if a hand was open, in an earlier
    // piece whose pointers may be dead. Null makes hashTo add nothing more.
    run_ = lineEnd_ = nullptr;
    endLine(false);
  }
  // The lines only counted, a short file's too (cut just now), get their entries
  // before the open hand's lines are looked at.
  writeZeros();
  if (workingHasText_) {
    tell(workingFirstLine_, "no end line (score or drawn-hand line) follows; the lines from here on are not replayed",
         true);
    // This has to run before the resizes below, since it decodes the open hand's entries from
    // text_ and groups_.
    keepCutOff();
  }
  // The unfinished hand belongs to no hand.
  log_->text_.resize(handText_);
  log_->groups_.resize(handGroup_);
  if (mode_ == Mode::kFind) {
    std::string().swap(log_->text_);
    std::vector<Group>().swap(log_->groups_);
  }
  return result_;
}

void GameLog::Builder::reserve(std::uint64_t bytes) {
  if (mode_ != Mode::kFind) log_->text_.reserve(bytes + bytes / 8 + 64);
}

// firstLine is the first stored line's number until a header turns up, whose number then replaces
// it. Decoding starts from handFirstNumber_ - 1 because the hand's first entry is stored as one
// line further on.
void GameLog::Builder::keepCutOff() {
  CutOff cut;
  cut.lastLine = lineNumber_;
  Entry entry{handText_, handFirstNumber_ - 1, {}};
  for (std::size_t g = handGroup_; g < log_->groups_.size(); ++g) {
    for (std::uint32_t i = 0; i < log_->groups_[g].lineCount; ++i) {
      entry = log_->decode(entry.next, entry.number);
      if (cut.firstLine == 0) cut.firstLine = entry.number;
      if (cut.header.empty() && isHeader(entry.text)) {
        cut.header.assign(entry.text);
        cut.firstLine = entry.number;
      }
    }
  }
  // A file's hands are found without their lines' bytes: its header was noted.
  if (header_) {
    cut.header = header_->second;
    cut.firstLine = header_->first;
  }
  if (!workingEmpty()) log_->cutOff_ = std::move(cut);
}

bool GameLog::Builder::isHeader(std::string_view line) { return line_kind::isHandHeader(text::splitAll(line, ',')); }

// judged_ is set even when the answer is bad, so after a false return a further feed would cut its
// bytes instead of judging again; the caller has to stop there.
bool GameLog::Builder::judge() {
  judged_ = true;
  if (const char* encoding = wrongEncoding(sample_)) {
    result_ = {LoadResult::Status::kWrongEncoding,
               name_ + " looks like " + encoding + " text; the log must be Big5"};
    held_.clear();
    return false;
  }
  return true;
}

void GameLog::Builder::tell(std::uint64_t line, std::string message, bool definedDrop) {
  if (notice_) notice_({line, std::move(message), definedDrop});
}

// Each round takes up to kMarks line ends from the scan. run_ marks where the bytes not yet hashed
// begin. It stays put while a hand is open, so many lines are hashed in one go, either when the
// hand closes or at the end of the piece.
void GameLog::Builder::cut(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  const LineScanFn scan = lineScan();
  LineMark marks[kMarks];
  run_ = p;
  while (p < end && !stopped_) {
    const std::size_t count = scan(p, end, marks, kMarks);
    for (std::size_t k = 0; k < count && !stopped_; ++k) {
      k = fileTurnLines(marks, k, count, p);
      if (k == count) break;
      const LineMark& mark = marks[k];
      const auto length = static_cast<std::size_t>(mark.lf - p);
      // A line continued from an earlier piece keeps the start noted then. For example, a line at
      // offset 100 with 4 bytes in one piece and 6 more plus the line end in the next has
      // lineBegin_ 100 and leaves consumed_ at 104, then 111.
      if (partialLength_ == 0) lineBegin_ = consumed_;
      consumed_ += length + 1;
      if (partialLength_ == 0 && length <= kMaxLineBytes) {
        // The usual case: a whole line in the piece, its commas counted on the way.
        const void* comma = std::memchr(p, ',', length);
        const std::size_t firstComma =
            comma ? static_cast<std::size_t>(static_cast<const char*>(comma) - p) : std::string_view::npos;
        if (workingEmpty()) run_ = p;  // where a hand that this line opens begins
        // Set before process, because an end line closes the hand in there and foldedHash hashes
        // up to this point.
        lineEnd_ = mark.lf + 1;
        process(std::string_view(p, length), mark.commas, firstComma);
      } else {
        gather(p, length, true);
        // gather has hashed these bytes if a hand was open, and file hashes partial_ if this line
        // opens one, so the run restarts after the line end.
        run_ = lineEnd_ = mark.lf + 1;
        endLine(true);
      }
      p = mark.lf + 1;
    }
    if (count == 0 && !stopped_) {
      // No line end: the line waits for the next piece.
      if (partialLength_ == 0) lineBegin_ = consumed_;
      consumed_ += static_cast<std::size_t>(end - p);
      gather(p, static_cast<std::size_t>(end - p), false);
      return;
    }
  }
  // The piece's memory may be gone by the next call, so what the open hand has in it is hashed
  // now.
  if (!workingEmpty()) hashTo(std::min(p, end));
}

// partialLength_ goes on counting after partial_ is thrown away, so it, not partial_, tells
// whether a line is under way and how long it was.
void GameLog::Builder::gather(const char* p, std::size_t length, bool lf) {
  // An open hand's bytes are hashed as they come; a line that may open one waits.
  if (!workingEmpty()) hashTo(p + length + (lf ? 1 : 0));
  // A line too long to keep is only counted.
  partialLength_ += length;
  if (!tooLong_ && partialLength_ > kMaxLineBytes) {
    tooLong_ = true;
    partial_.clear();
    partial_.shrink_to_fit();
  }
  if (!tooLong_) partial_.append(p, length);
}

void GameLog::Builder::hashTo(const char* to) {
  if (mode_ != Mode::kKeep && to > run_) handHash_.add(run_, static_cast<std::size_t>(to - run_));
  run_ = to;
}

void GameLog::Builder::endLine(bool lf) {
  partialEnded_ = lf;
  if (tooLong_) {
    ++lineNumber_;
    if (workingEmpty()) workingFirstLine_ = lineNumber_;
    tell(lineNumber_,
         "line is longer than " + std::to_string(kMaxLineBytes) + " bytes (" + std::to_string(partialLength_) +
             " bytes); passed over",
         false);
  } else {
    const std::size_t firstComma = partial_.find(',');
    std::size_t commas = 0;
    // Counting stops at 6, so a line with more commas reports 6.
    for (std::size_t at = firstComma; at != std::string::npos && commas < 6; at = partial_.find(',', at + 1)) ++commas;
    // Tells file that the bytes of a hand opened by this line are in partial_, not in the current
    // piece.
    inPartial_ = true;
    process(partial_, commas, firstComma);
    inPartial_ = false;
  }
  partial_.clear();
  partialLength_ = 0;
  tooLong_ = false;
}

// The quick way for lines that start with a turn number of one to three digits and a comma, inside
// an open hand. It needs the line just before to have been stored, so that each entry is one line
// on from the last. It stops at the first line it cannot take, leaving that one untouched for
// process, moves p past those filed and returns the index of the mark it stopped at.
std::size_t GameLog::Builder::fileTurnLines(const LineMark* marks, std::size_t k, std::size_t count, const char*& p) {
  if (workingEmpty() || lineNumber_ != lastNumber_ || partialLength_ != 0) return k;
  // Whether the lines' bytes are kept (else only counted, see writeZeros).
  const bool store = mode_ != Mode::kFind || keepHand_;
  std::string& text = log_->text_;
  auto& groups = log_->groups_;
  const std::size_t groupLimit = handGroup_ + kMaxTurnChanges;
  std::uint64_t handBytes = handBytes_;
  std::size_t zeros = zeros_;
  std::size_t lines = 0;
  std::uint32_t turn = currentTurn_;
  bool ordered = ordered_;
  const char* at = p;
  Group* last = &groups.back();
  for (; k < count; ++k) {
    const char* lf = marks[k].lf;
    const auto length = static_cast<std::size_t>(lf - at);
    const std::uint64_t held = mode_ == Mode::kFind ? handBytes : text.size() - handText_;
    // A line with a header's comma count goes to process, which may file it with the set-up. At
    // least two bytes before the line end keep the reads of at[1] and at[2] within the line and
    // its LF.
    if (marks[k].commas == line_kind::kHeaderFields - 1 || length < 2 || held > kMaxHandText || length > kMaxLineBytes) break;
    // Up to its LF the line can be read: a byte that is a digit or a comma is no LF.
    const auto d0 = static_cast<unsigned char>(at[0] - '0');
    const auto d1 = static_cast<unsigned char>(at[1] - '0');
    if (d0 > 9) break;
    std::size_t field0 = 0;
    if (at[1] == ',') {
      field0 = 1;
    } else if (d1 <= 9 && at[2] == ',') {
      field0 = 2;
    } else if (d1 <= 9 && static_cast<unsigned char>(at[2] - '0') <= 9 && at[3] == ',') {
      field0 = 3;
    } else {
      break;
    }
    const auto d2 = static_cast<unsigned char>(at[2] - '0');
    // "7," gives 7, "12," gives 1 * 10 + 2 = 12 and "105," gives 100 + 0 + 5 = 105. Longer numbers
    // are left to process.
    const std::uint32_t next = field0 == 1 ? d0 : field0 == 2 ? d0 * 10u + d1 : d0 * 100u + d1 * 10u + d2;
    if (next == last->turn) {
      if (last->lineCount == 0xFFFFFFFFu) break;
      ++last->lineCount;
    } else {
      if (groups.size() >= groupLimit) break;
      if (next < last->turn) ordered = false;
      // Lines only counted are not in text yet, but each will take one byte there. With 40 bytes
      // of the hand stored and 5 lines counted, the new group begins at 45.
      groups.push_back({next, 1, static_cast<std::uint32_t>(text.size() + zeros - handText_)});
      last = &groups.back();
    }
    turn = next;
    const std::size_t kept = length - (at[length - 1] == '\r' ? 1 : 0);
    handBytes += kept;
    if (store) {
      putEntry(text, std::string_view(at, kept), 1);
    } else {
      ++zeros;
    }
    ++lines;
    at = lf + 1;
  }
  if (lines == 0) return k;
  // The counters were worked on as local copies; process and file rely on them, so they are
  // written back before returning.
  lineNumber_ += lines;
  lastNumber_ = lineNumber_;
  consumed_ += static_cast<std::uint64_t>(at - p);
  handBytes_ = handBytes;
  zeros_ = zeros;
  currentTurn_ = turn;
  ordered_ = ordered;
  workingHasText_ = true;
  p = at;
  return k;
}

// Picks the turn a line is filed under. Set-up lines go to turn 0 without changing currentTurn_;
// numbered lines set it; kTai lines and the end line take the turn reached so far. A line without
// a comma has itself as its first field.
void GameLog::Builder::process(std::string_view line, std::size_t commas, std::size_t firstComma) {
  ++lineNumber_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string_view field0 = line.substr(0, firstComma);
  const bool setupLine = line_kind::filedWithSetUp(line, commas) || field0.empty();

  if (workingEmpty()) workingFirstLine_ = lineNumber_;
  // A blank line has an empty first field and is filed under turn 0, but it does not count as
  // text, so blank lines after the last end line are not reported as an unfinished hand.
  if (!line.empty() && (setupLine || isDigit(field0[0]) || field0 == words::kTai)) workingHasText_ = true;

  if (setupLine) {
    file(0, line);
  } else if (isDigit(field0[0])) {
    std::uint64_t turn = 0;
    // The loop ends once the value passes kMaxTurn, so the 64-bit number cannot overflow however
    // many digits follow. Digits are read up to the first other character.
    for (std::size_t i = 0; i < field0.size() && isDigit(field0[i]) && turn <= kMaxTurn; ++i) {
      turn = turn * 10 + static_cast<std::uint64_t>(field0[i] - '0');
    }
    if (turn > kMaxTurn) {
      tell(lineNumber_, "turn number is above 2147483647; line dropped", false);
      return;
    }
    currentTurn_ = static_cast<std::uint32_t>(turn);
    file(currentTurn_, line);
  } else if (field0 == words::kTai) {
    file(currentTurn_, line);
  } else if (text::contains(line, words::kScore) || text::contains(line, words::kDrawnHand)) {
    workingHasText_ = true;
    file(currentTurn_, line, true);
    closeHand();
  } else {
    tell(lineNumber_, "line fits no kind of log line; dropped", true);
  }
}

void GameLog::Builder::file(std::uint32_t turn, std::string_view line, bool endLine) {
  // The counted entries must be in text before its size is used as an offset and before another
  // entry is appended.
  writeZeros();
  std::string& text = log_->text_;
  auto& groups = log_->groups_;
  const bool sameGroup = !workingEmpty() && groups.back().turn == turn && groups.back().lineCount < 0xFFFFFFFFu;
  // The end line is exempt, since a hand cannot be closed without it. A line passed over leaves
  // lastNumber_ as it is, so the next stored line records the gap.
  if (!sameGroup && groups.size() - handGroup_ >= kMaxTurnChanges && !endLine) {
    if (!capTold_) {
      tell(lineNumber_,
           "hand changes turn more than " + std::to_string(kMaxTurnChanges) +
               " times; its lines of other turns are passed over up to its end line",
           false);
      capTold_ = true;
    }
    return;
  }
  // Group::begin is a 32-bit offset, so a hand's text has to stay below 4 GiB: up to 3 GiB already
  // held plus one line of at most kMaxLineBytes fits. In kFind the text may lack the lines' bytes,
  // so handBytes_ is tested instead.
  if ((mode_ == Mode::kFind ? handBytes_ : text.size() - handText_) > kMaxHandText) {
    tell(lineNumber_, "hand holds more than 3 GiB of lines; the rest of the log is not read", false);
    stopped_ = true;
    return;
  }
  if (workingEmpty()) {
    handFirstNumber_ = lineNumber_;
    // One less than this line, so that the first entry has distance 1 and needs no explicit
    // number.
    lastNumber_ = lineNumber_ - 1;
    rangeBegin_ = lineBegin_;
    rangeLineBefore_ = lineNumber_ - 1;
    handHash_.reset();
    // A line gathered across pieces was not hashed: the hand starts with it.
    if (inPartial_ && mode_ != Mode::kKeep) {
      handHash_.add(partial_.data(), partial_.size());
      if (partialEnded_) handHash_.add("\n", 1);
    }
    handBytes_ = 0;
    header_.reset();
    // Found for the replay's next use: its lines are kept, to go to the hand cache.
    keepHand_ = mode_ == Mode::kFind && log_->roomToKeep();
  }
  handBytes_ += line.size();
  if (mode_ == Mode::kFind && turn == 0 && !header_ && isHeader(line)) header_ = {lineNumber_, std::string(line)};
  if (sameGroup) {
    ++groups.back().lineCount;
  } else {
    if (!workingEmpty() && turn < groups.back().turn) ordered_ = false;
    groups.push_back({turn, 1, static_cast<std::uint32_t>(text.size() - handText_)});
  }
  // Finding a file's hands needs only their lines' numbers: their bytes are read again.
  putEntry(text, mode_ == Mode::kFind && !keepHand_ ? std::string_view{} : line, lineNumber_ - lastNumber_);
  lastNumber_ = lineNumber_;
}

// A zero byte is a whole entry: length 0 and no explicit number, thus the line right after the one
// before.
void GameLog::Builder::writeZeros() {
  log_->text_.append(zeros_, '\0');
  zeros_ = 0;
}

// Five bytes at distance 3 are written as 5 * 2 + 1 = 11, then 3 * 2 = 6, then the bytes. Negative
// distances take the odd codes: -1 gives 1 and -2 gives 3.
inline void GameLog::Builder::putEntry(std::string& out, std::string_view line, std::int64_t distance) {
  if (line.empty() && distance == 1) {
    out.push_back('\0');  // a file's line found, the usual case
    return;
  }
  const bool explicitNumber = distance != 1;
  putVarint(out, (std::uint64_t{line.size()} << 1) | (explicitNumber ? 1 : 0));
  if (explicitNumber) {
    putVarint(out, distance >= 0 ? static_cast<std::uint64_t>(distance) << 1
                                 : (static_cast<std::uint64_t>(-(distance + 1)) << 1) | 1);
  }
  out.append(line);
}

void GameLog::Builder::sortHand() {
  std::string& text = log_->text_;
  auto& groups = log_->groups_;
  const std::size_t count = groups.size() - handGroup_;
  // The number of each group's first line: its entry counts from the line before it
  // in the file, which after sorting is elsewhere.
  std::vector<std::uint64_t> firstNumbers(count);
  Entry entry{handText_, handFirstNumber_ - 1, {}};
  for (std::size_t k = 0; k < count; ++k) {
    for (std::uint32_t i = 0; i < groups[handGroup_ + k].lineCount; ++i) {
      entry = log_->decode(entry.next, entry.number);
      if (i == 0) firstNumbers[k] = entry.number;
    }
  }
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  // Stability keeps groups of one turn in file order, which leaves the end line last in the hand.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return groups[handGroup_ + a].turn < groups[handGroup_ + b].turn;
  });
  std::string sorted;
  sorted.reserve(text.size() - handText_);
  std::vector<Group> merged;
  std::uint64_t previous = 0;
  for (std::uint32_t k : order) {
    const Group group = groups[handGroup_ + k];
    std::uint64_t pos = handText_ + group.begin;
    std::uint64_t number = 0;
    for (std::uint32_t i = 0; i < group.lineCount; ++i) {
      const Entry line = log_->decode(pos, number);
      pos = line.next;
      // The first line's decoded number is meaningless here, as its distance refers to a line in
      // another group; the noted one replaces it, and the lines after it count on from there.
      number = i == 0 ? firstNumbers[k] : line.number;
      if (group.turn > currentTurn_) {
        tell(number,
             "turn " + std::to_string(group.turn) + " is above the turn of the hand's end line (" +
                 std::to_string(currentTurn_) + "); line dropped",
             true);
        continue;
      }
      if (merged.empty()) {
        handFirstNumber_ = number;
        previous = number - 1;
      }
      if (merged.empty() || merged.back().turn != group.turn) {
        merged.push_back({group.turn, 0, static_cast<std::uint32_t>(sorted.size())});
      }
      putEntry(sorted, line.text, static_cast<std::int64_t>(number) - static_cast<std::int64_t>(previous));
      ++merged.back().lineCount;
      previous = number;
    }
  }
  text.resize(handText_);
  text.append(sorted);
  groups.resize(handGroup_);
  groups.insert(groups.end(), merged.begin(), merged.end());
}

// Seals the open hand once its end line is filed. In kFind the range is recorded first, since
// handOver uses the number of the range just added, and the text is emptied only after that.
void GameLog::Builder::closeHand() {
  writeZeros();
  if (stopped_) return;
  // Most hands are in turn order already and lose nothing: they stay as they are.
  if (!ordered_) sortHand();
  auto& groups = log_->groups_;
  // The end line is filed last, in the hand's last turn group.
  assert(groups.size() > handGroup_ && groups.back().lineCount > 0 && "hand closed without its end line");
  for (std::size_t g = handGroup_; g < groups.size(); ++g) log_->totalLines_ += groups[g].lineCount;
  if (mode_ == Mode::kFind) {
    // Turns count from 0, so an end line in turn 17 makes 18 turn groups, empty ones included.
    if (!log_->addRange(rangeBegin_, rangeLineBefore_, foldedHash(), currentTurn_ + 1)) {
      tell(lineNumber_, "hand lies more than 4 GiB of file or lines past the one before; the rest is not read", false);
      stopped_ = true;
      return;
    }
    log_->rangesEnd_ = consumed_;
    // Once a hand was found changed, later hands are still recorded but no longer offered.
    if (!log_->changeFound_) log_->available_ = static_cast<std::uint32_t>(log_->ranges_.size());
    if (keepHand_) handOver();
    // A huge hand's room is given back; a usual one's is used again.
    if (log_->text_.capacity() > kKeptRoom) {
      std::string().swap(log_->text_);
      std::vector<Group>().swap(groups);
    } else {
      log_->text_.clear();
      groups.clear();
    }
  } else {
    log_->hands_.push_back({static_cast<std::uint32_t>(handGroup_),
                           static_cast<std::uint32_t>(groups.size() - handGroup_), currentTurn_ + 1, handText_,
                           handFirstNumber_});
    // Made the same way as the hash kept when the hand was first found, so that the two can be
    // compared.
    if (mode_ == Mode::kAgain) hashes_.push_back(foldedHash());
  }
  log_->indexedLines_ = lineNumber_;
  handGroup_ = groups.size();
  handText_ = log_->text_.size();
  workingHasText_ = false;
  currentTurn_ = 0;
  ordered_ = true;
  capTold_ = false;
  // Hand numbers and Hand::firstGroup are 32 bits; testing here, before another hand opens, keeps
  // the next hand's values in range.
  if (log_->hands_.size() + log_->ranges_.size() >= 0xFFFFFFFEu || groups.size() >= 0xFFFFFFF0u) {
    tell(lineNumber_, "log holds more than 4294967280 hands or turn groups; the rest is not read", false);
    stopped_ = true;
  }
}

std::uint32_t GameLog::Builder::foldedHash() {
  hashTo(lineEnd_);
  const std::uint64_t h = handHash_.value(lineNumber_ - rangeLineBefore_);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Must run after addRange and before currentTurn_ and the hand's text are reset, as it reads all
// of them.
void GameLog::Builder::handOver() {
  const std::string_view text = std::string_view(log_->text_).substr(handText_);
  log_->keepFound(static_cast<std::uint32_t>(log_->ranges_.size() - 1), text, log_->groups_.data() + handGroup_,
                  log_->groups_.size() - handGroup_, currentTurn_ + 1, handFirstNumber_);
}
