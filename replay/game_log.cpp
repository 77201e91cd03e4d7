#include "replay/game_log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <istream>

#include "replay/game_log_internal.h"

// The game log's own part: opening and reading the input a piece at a time (the builder
// files what is read), and the queries, which decode the stored lines of a hand kept in
// memory or ask the hand cache for it.

using game_log_coding::getVarint;

namespace {

// Read on demand, the file is read this much at a time: the lines of the hands found are
// then still in the processor's cache when the replay reads them (the summary of a large
// log runs about 7 % faster than with whole pieces).
constexpr std::uint64_t kReadAhead = std::uint64_t{128} << 10;

// Whether a FIFO read without waiting has had a writer that is gone now: its end. A
// FIFO opened without waiting reads as ended too while no writer has come yet, but
// only one that has had a writer says it is hung up.
bool writerHasGone(int fd) {
  pollfd look{fd, POLLIN, 0};
  return ::poll(&look, 1, 0) > 0 && (look.revents & POLLHUP) != 0;
}

}  // namespace

GameLog::File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

GameLog::File& GameLog::File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

GameLog::GameLog() = default;
GameLog::~GameLog() = default;
GameLog::GameLog(GameLog&&) noexcept = default;
GameLog& GameLog::operator=(GameLog&&) noexcept = default;

void GameLog::clear() {
  text_.clear();
  groups_.clear();
  hands_.clear();
  totalLines_ = 0;
  cutOff_.reset();
  lastGroup_ = 0;
  cursor_ = {};
  fileBacked_ = false;
  file_ = File();
  path_.clear();
  ranges_.clear();
  wideTurns_.clear();
  wideRanges_.clear();
  checkpoints_.clear();
  lastRange_ = {};
  rangesEnd_ = 0;
  changeSink_ = {};
  available_ = 0;
  cache_.clear();
  found_.clear();
  keepFound_ = false;
  uses_ = 0;
  readsAgain_ = 0;
  reader_.reset();
  bytesRead_ = 0;
  indexedLines_ = 0;
  tail_.clear();
  opened_ = {};
  lastRead_ = {};
  inputProblem_ = {};
  changeFound_ = false;
  cutShorter_ = false;
}

// The replay asks for the same hand many times in a row, that is for the hands used last:
// built into each query.
inline const GameLog* GameLog::cachedHand(std::uint32_t hand, std::uint32_t& local) const {
  if (hand < available_ && !cache_.empty()) {
    const CachedHand& last = *cache_.back();
    if (hand - last.firstHand < last.log.hands_.size() && hand >= last.firstHand) {
      local = hand - last.firstHand;
      return &last.log;
    }
  }
  return findCachedHand(hand, local);
}

GameLog::LoadResult GameLog::load(std::string_view bytes, const FindingSink& notice, const std::string& name) {
  Builder builder(*this, notice, name);
  builder.reserve(bytes.size());
  builder.feed(bytes);
  LoadResult result = builder.finish();
  if (!result) clear();
  return result;
}

GameLog::LoadResult GameLog::load(std::istream& in, const FindingSink& notice, const std::string& name) {
  Builder builder(*this, notice, name);
  std::string piece(kReadPiece, '\0');
  bool going = true;
  while (going && in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const std::streamsize n = in.gcount();
    if (n <= 0) break;
    going = builder.feed(std::string_view(piece.data(), static_cast<std::size_t>(n)));
  }
  LoadResult result = builder.finish();
  if (!result) clear();
  return result;
}

GameLog::LoadResult GameLog::loadFile(const std::string& path, const FindingSink& notice) {
  return loadFile(path, notice, LoadOptions{});
}

GameLog::LoadResult GameLog::loadFile(const std::string& path, const FindingSink& notice, LoadOptions options) {
  clear();
  auto unreadable = [&](int error) {
    clear();
    return LoadResult{LoadResult::Status::kUnreadable, path + ": " + std::strerror(error)};
  };
  // A FIFO with no writer yet is waited for by the first read; followed, it is opened
  // without waiting at all, so that the follower's signals and idle time work while no
  // writer has come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (options.follow ? O_NONBLOCK : 0));
  if (fd < 0) return unreadable(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return unreadable(error);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return unreadable(EISDIR);
  }
  if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode)) {
    // A device such as /dev/zero never ends; a log is a file or a pipe.
    ::close(fd);
    clear();
    return {LoadResult::Status::kUnreadable, path + ": is a device, not a log file"};
  }
  // A regular file can be read again: only the places of its hands are kept.
  const bool regular = S_ISREG(info.st_mode);
  auto reader = std::make_unique<Reader>();
  // (Making the builder clears the log.)
  reader->builder = std::make_unique<Builder>(*this, notice, path, regular ? Builder::Mode::kFind : Builder::Mode::kKeep);
  reader->notice = notice;
  reader->follow = options.follow;
  reader->regular = regular;
  reader->fifo = S_ISFIFO(info.st_mode);
  // A followed pipe is read without waiting: no bytes yet is not the end.
  if (!regular && options.follow) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (regular && options.follow) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = File(fd);
  path_ = path;
  opened_ = stateOf(info);
  lastRead_ = opened_;
  if (regular) {
    fileBacked_ = true;
    changeSink_ = notice;
  }
  reader_ = std::move(reader);
  // The first hands of a log indexed on demand are what the replay reads first.
  keepFound_ = options.hands != kAllHands;
  while (reader_ && handCount() < options.hands) {
    bool any = false;
    readPiece(kReadPiece, any);
    if (!any) break;
  }
  keepFound_ = false;
  if (!inputProblem_) {
    const LoadResult problem = inputProblem_;
    clear();
    return problem;
  }
  return {};
}

void GameLog::readPiece(std::uint64_t budget, bool& any) {
  Reader& r = *reader_;
  r.builder->rebind(*this);
  if (changeFound_) {
    // The file no longer holds what was read: nothing after it is taken in.
    stopReading();
    return;
  }
  if (r.piece.empty()) r.piece.resize(kReadPiece);
  std::size_t want = static_cast<std::size_t>(std::clamp<std::uint64_t>(budget, 1, kReadPiece));
  // Past the limit a followed file reads as at its end.
  const bool limited = r.regular && r.follow && readLimit_ != UINT64_MAX;
  if (limited) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, readLimit_ - std::min(readLimit_, bytesRead_)));
  ssize_t n = 0;
  do {
    n = want == 0 ? 0
        : r.regular ? ::pread(file_.fd(), r.piece.data(), want, static_cast<off_t>(bytesRead_))
                    : ::read(file_.fd(), r.piece.data(), want);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) n = -2;  // a followed pipe with nothing yet
  if (n == 0 && r.follow && r.fifo && !writerHasGone(file_.fd())) n = -2;  // no writer has come yet
  if (n == -1) {
    inputProblem_ = {LoadResult::Status::kUnreadable, path_ + ": " + std::strerror(errno)};
    stopReading();
    return;
  }
  // A followed regular file at its end, or a followed pipe with nothing to read now:
  // judged on what there is, so that a short log's hands are taken in.
  if ((n == 0 && r.follow && r.regular) || n == -2) {
    if (!r.builder->judgeNow()) {
      inputProblem_ = r.builder->result();
      stopReading();
    }
    return;
  }
  if (n == 0) {
    stopReading();
    return;
  }
  any = true;
  const auto got = static_cast<std::size_t>(n);
  bytesRead_ += got;
  if (r.regular) {
    const std::string_view bytes(r.piece.data(), got);
    if (r.follow) r.prefix.add(bytes.data(), bytes.size());
    if (got >= kTailBytes) {
      tail_.assign(bytes.substr(got - kTailBytes));
    } else {
      tail_.append(bytes);
      if (tail_.size() > kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
    }
    struct stat info {};
    if (::fstat(file_.fd(), &info) == 0) lastRead_ = stateOf(info);
  }
  if (!r.builder->feed(std::string_view(r.piece.data(), got))) {
    inputProblem_ = r.builder->result();
    stopReading();
  }
}

void GameLog::stopReading() {
  if (!reader_) return;
  Reader& r = *reader_;
  r.builder->rebind(*this);
  // A file cut shorter while it was read, before or after the point read to, may have
  // had new bytes written over the old ones, and has lost hands: say so. Bytes appended
  // meanwhile are simply read.
  struct stat after {};
  const std::uint64_t seen = std::max({bytesRead_, opened_.size, lastRead_.size});
  if (r.regular && !changeFound_ && ::fstat(file_.fd(), &after) == 0 &&
      static_cast<std::uint64_t>(after.st_size) < seen) {
    cutShorter_ = true;
    if (r.notice) {
      r.notice({0, "changed on disk while it was read (it is shorter now); the lines read are replayed", false});
    }
  }
  const LoadResult result = r.builder->finish();
  if (!result && inputProblem_) inputProblem_ = result;
  // A pipe is read once; a regular file stays open to read hands again.
  if (!r.regular) file_ = File();
  const std::unique_ptr<Reader> done = std::move(reader_);
}

bool GameLog::indexMore(std::uint64_t budget) {
  bool any = false;
  std::uint64_t before = bytesRead_;
  while (reader_) {
    bool read = false;
    readPiece(budget - std::min(budget, bytesRead_ - before), read);
    if (!read) break;
    any = true;
    if (bytesRead_ - before >= budget) break;
  }
  return any;
}

bool GameLog::ensureHands(std::uint32_t hands) {
  // Read for the hand after the last one known, the hands found are the replay's next.
  keepFound_ = hands <= handCount() + 1;
  while (handCount() < hands && indexMore(kReadAhead)) {
  }
  keepFound_ = false;
  return handCount() >= hands;
}

void GameLog::indexAll() {
  while (indexMore(std::uint64_t{1} << 62)) {
  }
}

void GameLog::finishInput() {
  if (!reader_) return;
  indexAll();
  stopReading();
}

bool GameLog::following() const { return reader_ != nullptr && reader_->follow; }

GameLog::Entry GameLog::decode(std::uint64_t pos, std::uint64_t previousNumber) const {
  const char* data = text_.data();
  const std::uint64_t head = getVarint(data, pos);
  Entry entry{};
  entry.number = previousNumber + 1;
  if (head & 1) {
    const std::uint64_t zigzag = getVarint(data, pos);
    entry.number = (zigzag & 1) ? previousNumber - (zigzag >> 1) - 1 : previousNumber + (zigzag >> 1);
  }
  const std::uint64_t length = head >> 1;
  entry.text = std::string_view(data + pos, length);
  entry.next = pos + length;
  return entry;
}

inline const GameLog::Entry& GameLog::entryAt(std::size_t h, std::size_t g, std::uint32_t index) const {
  assert(h < hands_.size() && g < groups_.size() && index < groups_[g].lineCount);
  Cursor& c = cursor_;
  // Lines are decoded in replay order from the hand's start, or on from the last one.
  const bool onFrom = c.hand == h && (c.group < g || (c.group == g && c.index <= index));
  // Going on from the cursor needs it on a line of this hand.
  assert((!onFrom || (c.group >= hands_[h].firstGroup && c.group < std::size_t{hands_[h].firstGroup} + hands_[h].groupEntries &&
                      c.index < groups_[c.group].lineCount)) &&
         "line cursor outside its hand");
  if (!onFrom) {
    const Hand& hand = hands_[h];
    c.hand = h;
    c.group = hand.firstGroup;
    c.index = 0;
    c.ordinal = 0;
    c.entry = decode(hand.textBegin, hand.firstNumber - 1);
  }
  while (c.group != g || c.index != index) {
    c.entry = decode(c.entry.next, c.entry.number);
    ++c.ordinal;
    if (++c.index == groups_[c.group].lineCount) {
      ++c.group;
      c.index = 0;
    }
  }
  return c.entry;
}

const GameLog::Entry* GameLog::entryAtOrdinal(std::size_t h, std::uint32_t ordinal) const {
  if (h >= hands_.size()) return nullptr;
  const Hand& hand = hands_[h];
  std::uint64_t lines = 0;
  for (std::uint32_t g = 0; g < hand.groupEntries; ++g) lines += groups_[hand.firstGroup + g].lineCount;
  if (ordinal >= lines) return nullptr;
  // Find the group and index of that place, then go there as entryAt goes.
  std::uint32_t g = hand.firstGroup;
  std::uint32_t rest = ordinal;
  while (rest >= groups_[g].lineCount) rest -= groups_[g++].lineCount;
  return &entryAt(h, g, rest);
}

inline const GameLog::Group* GameLog::findGroup(std::uint32_t hand, std::uint32_t turn) const {
  if (hand >= hands_.size()) return nullptr;
  const Hand& h = hands_[hand];
  // Every stored hand ends in the group that holds its end line.
  assert(h.groupEntries > 0 && groups_[h.firstGroup + h.groupEntries - 1].lineCount > 0 &&
         "hand without lines in its last turn group");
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

std::uint32_t GameLog::lineCount(std::uint32_t hand, std::uint32_t turn) const {
  if (fileBacked_) {
    std::uint32_t local = 0;
    const GameLog* some = cachedHand(hand, local);
    return some ? some->lineCount(local, turn) : 0;
  }
  const Group* g = findGroup(hand, turn);
  return g ? g->lineCount : 0;
}

std::uint32_t GameLog::nextFilledTurn(std::uint32_t hand, std::uint32_t turn) const {
  if (fileBacked_) {
    std::uint32_t local = 0;
    const GameLog* some = cachedHand(hand, local);
    return some ? some->nextFilledTurn(local, turn) : 0;
  }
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

std::string_view GameLog::line(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const {
  if (fileBacked_) {
    std::uint32_t local = 0;
    const GameLog* some = cachedHand(hand, local);
    return some ? some->line(local, turn, index) : std::string_view{};
  }
  const Group* g = findGroup(hand, turn);
  if (!g || index >= g->lineCount) return {};
  return entryAt(hand, static_cast<std::size_t>(g - groups_.data()), index).text;
}

std::string_view GameLog::line(std::uint32_t hand, std::uint32_t turn, std::uint32_t index,
                               std::uint32_t& groupLines) const {
  // A regular file's hand is asked of the log of cached hands that holds it (which holds
  // its hands itself), in the same call.
  const GameLog* holder = this;
  std::uint32_t local = hand;
  if (fileBacked_) holder = cachedHand(hand, local);
  const Group* g = holder ? holder->findGroup(local, turn) : nullptr;
  groupLines = g ? g->lineCount : 0;
  if (!g || index >= g->lineCount) return {};
  return holder->entryAt(local, static_cast<std::size_t>(g - holder->groups_.data()), index).text;
}

std::uint64_t GameLog::lineNumber(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const {
  if (fileBacked_) {
    std::uint32_t local = 0;
    const GameLog* some = cachedHand(hand, local);
    return some ? some->lineNumber(local, turn, index) : 0;
  }
  const Group* g = findGroup(hand, turn);
  if (!g || index >= g->lineCount) return 0;
  return entryAt(hand, static_cast<std::size_t>(g - groups_.data()), index).number;
}

// A token is the hand (counted from 1, so that 0 names no line) and the line's place in
// it, in replay order.
std::uint64_t GameLog::lineStart(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const {
  if (fileBacked_) {
    std::uint32_t local = 0;
    const GameLog* some = cachedHand(hand, local);
    const std::uint64_t token = some ? some->lineStart(local, turn, index) : 0;
    return token == 0 ? 0 : (std::uint64_t{hand} + 1) << 32 | (token & 0xFFFFFFFFu);
  }
  const Group* g = findGroup(hand, turn);
  if (!g || index >= g->lineCount) return 0;
  entryAt(hand, static_cast<std::size_t>(g - groups_.data()), index);
  return (std::uint64_t{hand} + 1) << 32 | cursor_.ordinal;
}

std::uint64_t GameLog::lineNumberAt(std::uint64_t token) const {
  if (token >> 32 == 0) return 0;
  const auto hand = static_cast<std::uint32_t>((token >> 32) - 1);
  const auto ordinal = static_cast<std::uint32_t>(token);
  if (fileBacked_) {
    std::uint32_t local = 0;
    const GameLog* some = cachedHand(hand, local);
    return some ? some->lineNumberAt((std::uint64_t{local} + 1) << 32 | ordinal) : 0;
  }
  const Entry* entry = entryAtOrdinal(hand, ordinal);
  return entry ? entry->number : 0;
}
