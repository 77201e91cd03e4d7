#include "replay/game_log_internal.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

// The hand cache of a regular file: the hands kept in memory (the ones used last, and the
// ones kept as they were found for the replay's next use), within a budget of bytes and
// entries, and the reads of a hand again from its place in the file, checked against the
// hash and turn groups noted when it was first read. The first hand that no longer
// matches ends the log there.

bool GameLog::roomToKeep() const {
  return keepFound_ && found_.size() + std::min<std::size_t>(cache_.size(), 2) < kCachedHands;
}

void GameLog::keepFound(std::uint32_t hand, std::string_view text, const Group* groups, std::size_t groupCount,
                        std::uint32_t turnGroups, std::uint64_t firstNumber) {
  // Small hands found one after another share one entry, as when they are read again
  // together.
  CachedHand* last = found_.empty() ? nullptr : found_.back().get();
  const bool joins = last != nullptr && last->firstHand + last->log.hands_.size() == hand &&
                     last->log.hands_.size() < kHandsReadTogether &&
                     last->log.text_.size() + text.size() <= kBytesReadTogether;
  // The hands in use make room, the two used last aside; without room the hand is read
  // again when it is used.
  std::uint64_t bytes = text.size();
  for (const auto& other : found_) bytes += other->log.text_.size();
  for (const auto& other : cache_) bytes += other->log.text_.size();
  const std::size_t entries = joins ? 0 : 1;
  auto over = [&] { return bytes > cacheBytes_ || cache_.size() + found_.size() + entries > kCachedHands; };
  while (cache_.size() > 2 && over()) {
    bytes -= cache_.front()->log.text_.size();
    cache_.erase(cache_.begin());
  }
  if (over()) return;
  if (!joins) {
    found_.push_back(std::make_unique<CachedHand>());
    last = found_.back().get();
    last->firstHand = hand;
  }
  // Stored just as a read of the hand again would store it.
  GameLog& log = last->log;
  log.hands_.push_back({static_cast<std::uint32_t>(log.groups_.size()), static_cast<std::uint32_t>(groupCount),
                        turnGroups, log.text_.size(), firstNumber});
  log.text_.append(text);
  log.groups_.insert(log.groups_.end(), groups, groups + groupCount);
  for (std::size_t g = 0; g < groupCount; ++g) log.totalLines_ += groups[g].lineCount;
}

const GameLog* GameLog::findCachedHand(std::uint32_t hand, std::uint32_t& local) const {
  if (hand >= available_) return nullptr;
  ++uses_;
  auto holds = [hand](const CachedHand& c) { return hand >= c.firstHand && hand - c.firstHand < c.log.hands_.size(); };
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (holds(**it)) {
      (*it)->lastUse = uses_;
      // The hands used last go to the back, where they are looked for first.
      std::rotate(it, it + 1, cache_.end());
      local = hand - cache_.back()->firstHand;
      return &cache_.back()->log;
    }
  }
  // A hand kept as it was found was read once: it needs no check. It joins the hands in use.
  for (auto it = found_.begin(); it != found_.end(); ++it) {
    if (holds(**it)) {
      (*it)->lastUse = uses_;
      cache_.push_back(std::move(*it));
      found_.erase(it);
      local = hand - cache_.back()->firstHand;
      return &cache_.back()->log;
    }
  }
  // Read the hand again from its place, with the small hands after it (one read for
  // many of them), a piece at a time, as they were read first. A walk back over the
  // hands (the one after this is kept) reads the small hands before it instead: read
  // from the hand itself, each step back would read its neighbours again.
  bool back = false;
  for (const auto* kept : {&cache_, &found_}) {
    for (const auto& c : *kept) back = back || c->firstHand == hand + 1;
  }
  std::unique_ptr<CachedHand> cached = readAgain(hand, back);
  // Hands before this one that no longer match say nothing of it: it is read alone, so
  // that a change is told where the replay meets it.
  if (cached->changed && cached->firstHand < hand) cached = readAgain(hand, false);
  GameLog& log = cached->log;
  const auto same = static_cast<std::uint32_t>(log.hands_.size());
  const std::uint32_t first = cached->firstHand;
  if (cached->changed) {
    available_ = first + same;
    changeFound_ = true;
    if (changeSink_) {
      changeSink_({0,
                   "changed on disk; the replay ends before line " + std::to_string(rangeOf(first + same).lineBefore + 1) +
                       ", where the file no longer holds what was read",
                   false});
    }
    if (same == 0) return nullptr;
  }
  // Keep what was used last, within the budget; the two used last always stay, since
  // the replay may still hold a line of the hand before the one it reads.
  // Hands kept as found, not used yet, count too and go first, the latest found first.
  std::uint64_t bytes = log.text_.size();
  for (const auto& other : found_) bytes += other->log.text_.size();
  for (const auto& other : cache_) bytes += other->log.text_.size();
  auto over = [&] { return bytes > cacheBytes_ || cache_.size() + found_.size() >= kCachedHands; };
  while (!found_.empty() && over()) {
    bytes -= found_.back()->log.text_.size();
    found_.pop_back();
  }
  while (cache_.size() >= 2 && over()) {
    bytes -= cache_.front()->log.text_.size();
    cache_.erase(cache_.begin());
  }
  cache_.push_back(std::move(cached));
  local = hand - first;
  return &cache_.back()->log;
}

std::unique_ptr<GameLog::CachedHand> GameLog::readAgain(std::uint32_t hand, bool back) const {
  ++readsAgain_;
  // Where the hand after h begins, from where h begins.
  auto beginAfter = [this](std::uint32_t h, std::uint64_t begin) {
    if (h + 1 >= ranges_.size()) return rangesEnd_;
    if ((h + 1) % kCheckpointEvery == 0) return checkpoints_[(h + 1) / kCheckpointEvery].fileBegin;
    return begin + stepsOf(h + 1).fileStep;
  };
  // The first hand read: this one, or on a walk back the earliest of the hands before
  // it that fit in one read with it.
  std::uint32_t first = hand;
  Checkpoint range = rangeOf(hand);
  if (back) {
    const std::uint64_t end = beginAfter(hand, range.fileBegin);
    first = hand >= kHandsReadTogether - 1 ? hand - (kHandsReadTogether - 1) : 0;
    range = rangeOf(first);
    while (first < hand && end - range.fileBegin > kBytesReadTogether) {
      ++first;
      if (first % kCheckpointEvery == 0) {
        range = checkpoints_[first / kCheckpointEvery];
      } else {
        const RangeSteps steps = stepsOf(first);
        range.fileBegin += steps.fileStep;
        range.lineBefore += steps.lineStep;
      }
    }
  }
  std::uint32_t last = first;
  std::uint64_t to = beginAfter(first, range.fileBegin);
  // A walk back has the hands after this one already.
  const std::uint32_t most = back ? hand : UINT32_MAX;
  while (last < most && (last + 1 < available_ && last - first < kHandsReadTogether)) {
    const std::uint64_t next = beginAfter(last + 1, to);
    if (next - range.fileBegin > kBytesReadTogether && last >= hand) break;
    ++last;
    to = next;
  }
  auto cached = std::make_unique<CachedHand>();
  cached->firstHand = first;
  cached->lastUse = uses_;
  const FindingSink quiet;
  Builder builder(cached->log, quiet, path_, Builder::Mode::kAgain, range.lineBefore);
  builder.reserve(to - range.fileBegin);
  const std::uint64_t from = range.fileBegin;
  std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, to - from)), '\0');
  std::uint64_t at = from;
  while (at < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), to - at));
    const ssize_t n = ::pread(file_.fd(), piece.data(), want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file is shorter now, or cannot be read
    at += static_cast<std::uint64_t>(n);
    builder.feed(std::string_view(piece.data(), static_cast<std::size_t>(n)));
  }
  builder.finish();
  GameLog& log = cached->log;
  // Each hand read again must be what was read first; the first that is not ends what
  // is kept of the read.
  const std::uint32_t wanted = last - first + 1;
  std::uint32_t same = 0;
  while (same < wanted && same < log.hands_.size() && builder.hashes()[same] == ranges_[first + same].hash &&
         log.hands_[same].turnGroups == stepsOf(first + same).turnGroups) {
    ++same;
  }
  cached->changed = same < wanted;
  if (cached->changed) log.hands_.resize(same);
  return cached;
}

GameLog::Checkpoint GameLog::rangeOf(std::uint32_t hand) const {
  Checkpoint at = checkpoints_[hand / kCheckpointEvery];
  for (std::uint32_t h = hand / kCheckpointEvery * kCheckpointEvery + 1; h <= hand; ++h) {
    const RangeSteps steps = stepsOf(h);
    at.fileBegin += steps.fileStep;
    at.lineBefore += steps.lineStep;
  }
  return at;
}

bool GameLog::addRange(std::uint64_t fileBegin, std::uint64_t lineBefore, std::uint32_t hash,
                       std::uint32_t turnGroups) {
  const std::uint64_t fileStep = fileBegin - lastRange_.fileBegin;
  const std::uint64_t lineStep = lineBefore - lastRange_.lineBefore;
  const bool whole = ranges_.size() % kCheckpointEvery == 0;
  if (!whole && (fileStep > 0xFFFFFFFFu || lineStep > 0xFFFFFFFFu)) return false;
  const RangeSteps steps{whole ? 0 : static_cast<std::uint32_t>(fileStep), whole ? 0 : static_cast<std::uint32_t>(lineStep),
                         turnGroups};
  const bool narrow = steps.fileStep >> kFileBits == 0 && steps.lineStep >> kLineBits == 0 && steps.turnGroups >> kTurnBits == 0;
  const bool shortSteps = steps.fileStep >> 16 == 0 && steps.lineStep >> 16 == 0;
  // 2^30 wide hands of a kind: tens of GB of them
  if (!narrow && (shortSteps ? wideTurns_.size() : wideRanges_.size()) > kPlace) return false;
  if (whole) checkpoints_.push_back({fileBegin, lineBefore});
  if (narrow) {
    ranges_.push_back({hash, steps.fileStep | steps.lineStep << kFileBits | steps.turnGroups << (kFileBits + kLineBits)});
  } else if (shortSteps) {
    ranges_.push_back({hash, kWide | static_cast<std::uint32_t>(wideTurns_.size())});
    wideTurns_.push_back(steps.fileStep | std::uint64_t{steps.lineStep} << 16 | std::uint64_t{steps.turnGroups} << 32);
  } else {
    ranges_.push_back({hash, kWide | kWholeSteps | static_cast<std::uint32_t>(wideRanges_.size())});
    wideRanges_.push_back(steps);
  }
  lastRange_ = {fileBegin, lineBefore};
  return true;
}
