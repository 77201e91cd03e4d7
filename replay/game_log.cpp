#include "replay/game_log.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "tiles/text.h"
#include "tiles/words.h"

namespace {

constexpr std::uint64_t kCheckpointEvery = 4096;
// Turn numbers are signed 32-bit in the window's turn box; higher ones cannot be shown.
constexpr std::uint64_t kMaxTurn = 0x7FFFFFFF;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One pass over a line: where it ends (its LF, or null at the end of the text), how many
// commas it holds (counted up to six) and where the first one is.
struct LineScan {
  const char* lf;
  std::size_t commas;
  const char* firstComma;
};

#ifdef __SSE2__
// Bits set in a 32-bit mask; commas are counted a block at a time.
inline unsigned bitCount(std::uint32_t v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// The LFs and commas of 32 bytes, one bit a byte.
inline void blockMasks(const char* p, std::uint32_t& lf, std::uint32_t& commas) {
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  lf = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, newline))) |
       static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, newline))) << 16;
  commas = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, comma))) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, comma))) << 16;
}
#endif

// Counting stops at six: the loader only asks whether a line has exactly five fields.
LineScan scanLine(const char* p, const char* end) {
  std::size_t commas = 0;
  const char* first = nullptr;
#ifdef __SSE2__
  while (end - p >= 32) {
    std::uint32_t lfMask = 0;
    std::uint32_t commaMask = 0;
    blockMasks(p, lfMask, commaMask);
    if (lfMask != 0) commaMask &= (lfMask & (0u - lfMask)) - 1;  // commas before the LF only
    if (commaMask != 0 && first == nullptr) first = p + __builtin_ctz(commaMask);
    if (commas < 6) commas += bitCount(commaMask);
    if (lfMask != 0) return {p + __builtin_ctz(lfMask), std::min<std::size_t>(commas, 6), first};
    p += 32;
  }
  commas = std::min<std::size_t>(commas, 6);
#endif
  for (; p < end; ++p) {
    if (*p == '\n') return {p, commas, first};
    if (*p == ',') {
      if (first == nullptr) first = p;
      if (commas < 6) ++commas;
    }
  }
  return {nullptr, commas, first};
}

}  // namespace

// The bytes of the log: a read-only mapping of the file, or a string that owns them.
class GameLog::Storage {
 public:
  explicit Storage(std::string bytes) : owned_(std::move(bytes)) {}
  Storage(void* mapped, std::size_t size) : mapped_(mapped), mappedSize_(size) {}
  ~Storage() {
    if (mapped_) munmap(mapped_, mappedSize_);
  }
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;
  std::string_view text() const {
    return mapped_ ? std::string_view(static_cast<const char*>(mapped_), mappedSize_) : std::string_view(owned_);
  }

 private:
  std::string owned_;
  void* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
};

GameLog::GameLog() = default;
GameLog::~GameLog() = default;
GameLog::GameLog(GameLog&&) noexcept = default;
GameLog& GameLog::operator=(GameLog&&) noexcept = default;

void GameLog::load(std::string bytes, const FindingSink& notice) {
  storage_ = std::make_unique<Storage>(std::move(bytes));
  text_ = storage_->text();
  index(notice);
}

bool GameLog::loadFile(const std::string& path, const FindingSink& notice) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    void* mapped =
        ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapped != MAP_FAILED) {
      ::madvise(mapped, static_cast<std::size_t>(info.st_size), MADV_SEQUENTIAL);
      ::close(fd);
      storage_ = std::make_unique<Storage>(mapped, static_cast<std::size_t>(info.st_size));
      text_ = storage_->text();
      index(notice);
      return true;
    }
  }
  // Pipes, empty files and anything that cannot be mapped are read.
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  load(std::move(bytes), notice);
  return true;
}

void GameLog::index(const FindingSink& notice) {
  lineStarts_.clear();
  groups_.clear();
  lastGroup_ = 0;
  hands_.clear();
  checkpoints_.clear();
  // Room for the lines of a log of typical records (about 55 bytes a line): the offsets
  // are then never copied to a larger array. Room not used costs no memory.
  lineStarts_.reserve(text_.size() / 40 + 16);

  // The working hand: (turn, line start) of each filed line, in file order.
  struct Filed {
    std::uint32_t turn;
    std::uint64_t start;  // its line number is counted from this when a message needs it
  };
  std::vector<Filed> working;
  std::vector<Filed> kept;  // scratch for a hand whose lines are out of turn order
  std::uint32_t currentTurn = 0;
  std::uint64_t workingFirstLine = 0;
  bool workingHasText = false;  // blank lines alone at the end lose nothing
  auto tell = [&](std::uint64_t line, std::string message, bool definedDrop) {
    if (notice) notice({line, std::move(message), definedDrop});
  };

  auto closeHand = [&] {
    // Groups above the current turn are cut off with their lines. Most hands are in turn
    // order already and lose nothing: they are filed as they are.
    auto byTurn = [](const Filed& a, const Filed& b) { return a.turn < b.turn; };
    const bool inOrder = std::is_sorted(working.begin(), working.end(), byTurn) &&
                         (working.empty() || working.back().turn <= currentTurn);
    if (!inOrder) {
      kept.clear();
      for (const Filed& f : working) {
        if (f.turn <= currentTurn) {
          kept.push_back(f);
        } else {
          tell(lineNumberAt(f.start),
               "turn " + std::to_string(f.turn) + " is above the turn of the hand's end line (" +
                   std::to_string(currentTurn) + "); line dropped",
               true);
        }
      }
      std::stable_sort(kept.begin(), kept.end(), byTurn);
      kept.swap(working);
    }
    Hand hand{static_cast<std::uint32_t>(groups_.size()), 0, currentTurn + 1};
    for (const Filed& f : working) {
      if (hand.groupEntries == 0 || groups_.back().turn != f.turn) {
        groups_.push_back({f.turn, static_cast<std::uint32_t>(lineStarts_.size()), 0});
        ++hand.groupEntries;
      }
      ++groups_.back().lineCount;
      lineStarts_.push_back(f.start);
    }
    hands_.push_back(hand);
    working.clear();
    workingHasText = false;
    currentTurn = 0;
  };

  const char* const base = text_.data();
  const std::uint64_t size = text_.size();
  std::uint64_t pos = 0;
  std::uint64_t lineNumber = 0;
  while (pos < size) {
    ++lineNumber;
    if ((lineNumber - 1) % kCheckpointEvery == 0) checkpoints_.push_back(pos);
    const char* lineBegin = base + pos;
    const LineScan scan = scanLine(lineBegin, base + size);
    std::uint64_t end = scan.lf ? static_cast<std::uint64_t>(scan.lf - base) : size;
    const std::uint64_t next = scan.lf ? end + 1 : size;
    if (scan.lf && end > pos && base[end - 1] == '\r') --end;
    const std::string_view line(lineBegin, end - pos);
    pos = next;

    // A CR before the LF is no comma, so the scan's count stands for the line as cut.
    // fieldCount is exact up to 6 and means "six or more" beyond.
    const std::string_view field0 =
        scan.firstComma ? line.substr(0, static_cast<std::size_t>(scan.firstComma - lineBegin)) : line;
    const std::size_t fieldCount = 1 + scan.commas;
    const std::uint64_t start = static_cast<std::uint64_t>(lineBegin - base);
    if (working.empty()) workingFirstLine = lineNumber;
    if (!line.empty() && (field0.empty() || isDigit(field0[0]) || field0 == words::kTai ||
                          (fieldCount == 5 && text::contains(line, words::kWind)))) {
      workingHasText = true;  // an end line closes the hand, which clears this again
    }

    if ((fieldCount == 5 && text::contains(line, words::kWind)) || field0.empty()) {
      working.push_back({0, start});
    } else if (isDigit(field0[0])) {
      std::uint64_t turn = 0;
      for (std::size_t i = 0; i < field0.size() && isDigit(field0[i]) && turn <= kMaxTurn; ++i) {
        turn = turn * 10 + static_cast<std::uint64_t>(field0[i] - '0');
      }
      if (turn > kMaxTurn) {
        tell(lineNumber, "turn number is above 2147483647; line dropped", false);
        continue;
      }
      currentTurn = static_cast<std::uint32_t>(turn);
      working.push_back({currentTurn, start});
    } else if (field0 == words::kTai) {
      working.push_back({currentTurn, start});
    } else if (text::contains(line, words::kScore) || text::contains(line, words::kDrawnHand)) {
      working.push_back({currentTurn, start});
      closeHand();
    } else {
      tell(lineNumber, "line fits no kind of log line; dropped", true);
    }
    if (lineStarts_.size() + working.size() >= 0xFFFFFFFFu) {
      tell(lineNumber, "log holds more than 4294967294 lines; the rest is not read", false);
      break;
    }
  }
  if (workingHasText) {
    tell(workingFirstLine,
         "no end line (score or drawn-hand line) follows; the lines from here on are not replayed", true);
  }
}

const GameLog::Group* GameLog::findGroup(std::uint32_t hand, std::uint32_t turn) const {
  if (hand >= hands_.size()) return nullptr;
  const Hand& h = hands_[hand];
  if (lastGroup_ >= h.firstGroup && lastGroup_ < std::size_t{h.firstGroup} + h.groupEntries &&
      groups_[lastGroup_].turn == turn) {
    return &groups_[lastGroup_];
  }
  auto first = groups_.begin() + h.firstGroup;
  auto last = first + h.groupEntries;
  auto it = std::lower_bound(first, last, turn, [](const Group& g, std::uint32_t t) { return g.turn < t; });
  if (it == last || it->turn != turn) return nullptr;
  lastGroup_ = static_cast<std::size_t>(it - groups_.begin());
  return &*it;
}

std::uint32_t GameLog::turnGroupCount(std::uint32_t hand) const {
  return hand < hands_.size() ? hands_[hand].turnGroups : 0;
}

std::uint32_t GameLog::lineCount(std::uint32_t hand, std::uint32_t turn) const {
  const Group* g = findGroup(hand, turn);
  return g ? g->lineCount : 0;
}

std::uint32_t GameLog::nextFilledTurn(std::uint32_t hand, std::uint32_t turn) const {
  if (hand >= hands_.size()) return 0;
  const Hand& h = hands_[hand];
  // A replay asks for the group after the one it read last: try that one first.
  const std::size_t after = lastGroup_ + 1;
  if (lastGroup_ >= h.firstGroup && after < std::size_t{h.firstGroup} + h.groupEntries &&
      groups_[lastGroup_].turn < turn && groups_[after].turn >= turn) {
    lastGroup_ = after;
    return groups_[after].turn;
  }
  auto first = groups_.begin() + h.firstGroup;
  auto last = first + h.groupEntries;
  auto it = std::lower_bound(first, last, turn, [](const Group& g, std::uint32_t t) { return g.turn < t; });
  return it != last ? it->turn : h.turnGroups;
}

std::string_view GameLog::lineAt(std::uint64_t start) const {
  const char* begin = text_.data() + start;
  const std::uint64_t rest = text_.size() - start;
  const void* lf = std::memchr(begin, '\n', rest);
  std::uint64_t length = lf ? static_cast<std::uint64_t>(static_cast<const char*>(lf) - begin) : rest;
  if (lf && length > 0 && begin[length - 1] == '\r') --length;
  return {begin, length};
}

std::string_view GameLog::line(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const {
  const Group* g = findGroup(hand, turn);
  if (!g || index >= g->lineCount) return {};
  return lineAt(lineStarts_[g->firstLine + index]);
}

std::uint64_t GameLog::lineNumberAt(std::uint64_t start) const {
  auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), start);
  if (it == checkpoints_.begin()) return 0;
  --it;
  const std::uint64_t checkpoint = static_cast<std::uint64_t>(it - checkpoints_.begin());
  const char* from = text_.data() + *it;
  const std::uint64_t span = start - *it;
  return checkpoint * kCheckpointEvery + 1 +
         static_cast<std::uint64_t>(std::count(from, from + span, '\n'));
}

std::uint64_t GameLog::lineStart(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const {
  const Group* g = findGroup(hand, turn);
  if (!g || index >= g->lineCount) return 0;
  return lineStarts_[g->firstLine + index];
}

std::uint64_t GameLog::lineNumber(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const {
  const Group* g = findGroup(hand, turn);
  if (!g || index >= g->lineCount) return 0;
  return lineNumberAt(lineStarts_[g->firstLine + index]);
}
