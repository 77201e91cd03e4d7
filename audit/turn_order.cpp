#include "audit/turn_order.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "replay/line_kind.h"

namespace audit {

namespace {

// Calls f(turn, line number) for each line of hand h, in replay order.
template <typename F>
void eachNumber(const GameLog& log, std::uint32_t h, F&& f) {
  for (std::uint32_t t = log.nextFilledTurn(h, 0); t < log.turnGroupCount(h); t = log.nextFilledTurn(h, t + 1)) {
    for (std::uint32_t i = 0, n = log.lineCount(h, t); i < n; ++i) f(t, log.lineNumber(h, t, i));
  }
}

// The same with each line's text.
template <typename F>
void eachLine(const GameLog& log, std::uint32_t h, F&& f) {
  for (std::uint32_t t = log.nextFilledTurn(h, 0); t < log.turnGroupCount(h); t = log.nextFilledTurn(h, t + 1)) {
    for (std::uint32_t i = 0, n = log.lineCount(h, t); i < n; ++i) f(t, log.lineNumber(h, t, i), log.line(h, t, i));
  }
}

void handTurnOrder(const GameLog& log, Collected& out, std::uint32_t h) {
  std::uint64_t low = UINT64_MAX, high = 0;
  std::uint32_t groups = 0, lastTurn = UINT32_MAX;
  std::uint64_t lastNumber = 0;
  bool fileOrder = true;
  eachNumber(log, h, [&](std::uint32_t t, std::uint64_t number) {
    low = std::min(low, number);
    high = std::max(high, number);
    if (t != lastTurn) ++groups;
    lastTurn = t;
    fileOrder = fileOrder && number > lastNumber;
    lastNumber = number;
  });
  // One turn is in order; so is a hand replayed in file order, where no line comes
  // before one above it.
  if (groups < 2 || fileOrder) return;
  const std::uint64_t span = high - low + 1;
  std::vector<std::uint64_t> turnLines((span + 63) / 64), seen((span + 63) / 64);
  auto bit = [](const std::vector<std::uint64_t>& bits, std::uint64_t at) { return (bits[at / 64] >> (at % 64)) & 1; };
  auto set = [](std::vector<std::uint64_t>& bits, std::uint64_t at) { bits[at / 64] |= std::uint64_t{1} << (at % 64); };
  eachLine(log, h, [&](std::uint32_t, std::uint64_t number, std::string_view line) {
    if (line_kind::isTurnLine(line)) set(turnLines, number - low);
  });
  // The turn line after `at`, or span when there is none.
  auto after = [&](std::uint64_t at) -> std::uint64_t {
    std::uint64_t from = at + 1;
    if (from >= span) return span;
    std::uint64_t word = from / 64;
    std::uint64_t bits = turnLines[word] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
      if (++word == turnLines.size()) return span;
      bits = turnLines[word];
    }
    return word * 64 + static_cast<std::uint64_t>(__builtin_ctzll(bits));
  };
  // The breaks on the lowest lines, as many as can be kept; the rest are only counted.
  struct Break {
    std::uint64_t line;
    std::uint32_t after;  // the turn of the turn line before it
    std::uint32_t turn = 0;
    bool operator<(const Break& other) const { return line < other.line; }
  };
  std::vector<Break> kept;  // a heap, the highest line on top
  std::uint64_t counted = 0;
  const std::size_t most = std::max<std::size_t>(out.limit(), 1);
  eachNumber(log, h, [&](std::uint32_t t, std::uint64_t number) {
    const std::uint64_t at = number - low;
    if (!bit(turnLines, at)) return;
    const std::uint64_t next = after(at);
    set(seen, at);
    if (next == span || !bit(seen, next)) return;
    if (kept.size() == most && next + low >= kept.front().line) {
      ++counted;
      return;
    }
    kept.push_back({next + low, t});
    std::push_heap(kept.begin(), kept.end());
    if (kept.size() > most) {
      std::pop_heap(kept.begin(), kept.end());
      kept.pop_back();
      ++counted;
    }
  });
  if (kept.empty()) return;
  // The turns of the lines that break the order.
  std::sort(kept.begin(), kept.end());
  eachNumber(log, h, [&](std::uint32_t t, std::uint64_t number) {
    const auto found = std::lower_bound(kept.begin(), kept.end(), Break{number, 0});
    if (found != kept.end() && found->line == number) found->turn = t;
  });
  for (const Break& b : kept) {
    out.add(b.line, h, true,
             "turn " + std::to_string(b.turn) + " comes after turn " + std::to_string(b.after) +
                 "; the viewer replays it before the lines of turn " + std::to_string(b.after));
  }
  out.leaveOut(counted);
}

}  // namespace

void checkHandTurnOrder(const GameLog& log, Collected& out, std::uint32_t hand) { handTurnOrder(log, out, hand); }

void checkTurnOrder(const GameLog& log, Collected& out) {
  for (std::uint32_t h = 0; h < log.handCount(); ++h) handTurnOrder(log, out, h);
}

}  // namespace audit
