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
#include <numeric>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "replay/line_kind.h"
#include "tiles/text.h"
#include "tiles/words.h"

namespace {

// Turn numbers are signed 32-bit in the window's turn box; higher ones cannot be shown.
constexpr std::uint64_t kMaxTurn = 0x7FFFFFFF;
// The encoding is judged from this much of the start of the file.
constexpr std::size_t kEncodingSample = 4096;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole line as the scan finds it: its LF and how many commas it holds.
struct LineMark {
  const char* lf;
  std::size_t commas;
};

// Bits set in a 64-bit mask, for a processor without a popcnt instruction.
inline std::uint64_t bitCount(std::uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555u);
  v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
  return (((v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu) * 0x0101010101010101u) >> 56;
}

// The LFs and commas of the 64 bytes from p, one bit a byte.
struct PlainMasks {
  static void masks(const char* p, std::uint64_t& lf, std::uint64_t& commas) {
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i comma = _mm_set1_epi8(',');
    lf = 0;
    commas = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      lf |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, newline)))} << (16 * k);
      commas |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)))} << (16 * k);
    }
#else
    lf = 0;
    commas = 0;
    for (int k = 0; k < 64; ++k) {
      lf |= std::uint64_t{p[k] == '\n'} << k;
      commas |= std::uint64_t{p[k] == ','} << k;
    }
#endif
  }
  static std::uint64_t count(std::uint64_t v) { return bitCount(v); }
};

// Finds the whole lines from p (the start of a line), 64 bytes at a time, at most `max`
// of them; their number. Bytes after the last LF are a line still without its end.
template <class Simd>
inline std::size_t scanLinesWith(const char* p, const char* end, LineMark* out, std::size_t max) {
  std::size_t found = 0;
  std::size_t commas = 0;
  for (const char* block = p; block < end; block += 64) {
    std::uint64_t lf = 0;
    std::uint64_t comma = 0;
    if (end - block >= 64) {
      Simd::masks(block, lf, comma);
    } else {
      // The last bytes, copied so as not to read past them (a NUL is neither LF nor comma).
      char last[64] = {};
      std::memcpy(last, block, static_cast<std::size_t>(end - block));
      Simd::masks(last, lf, comma);
    }
    while (lf != 0) {
      const std::uint64_t upTo = lf ^ (lf - 1);  // the bytes up to the LF
      out[found++] = {block + __builtin_ctzll(lf), commas + static_cast<std::size_t>(Simd::count(comma & upTo))};
      if (found == max) return found;
      lf &= lf - 1;
      comma &= ~upTo;
      commas = 0;
    }
    commas += Simd::count(comma);
  }
  return found;
}

[[gnu::flatten]] std::size_t scanLinesPlain(const char* p, const char* end, LineMark* out, std::size_t max) {
  return scanLinesWith<PlainMasks>(p, end, out, max);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define GAME_LOG_AVX2 1
// The same with 32-byte compares and the popcnt instruction, where the processor has them.
struct Avx2Masks {
  [[gnu::target("avx2,popcnt,bmi")]] static void masks(const char* p, std::uint64_t& lf,
                                                                             std::uint64_t& commas) {
    const __m256i newline = _mm256_set1_epi8('\n');
    const __m256i comma = _mm256_set1_epi8(',');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    lf = std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline)))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline)))} << 32;
    commas = std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, comma)))} |
             std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, comma)))} << 32;
  }
  [[gnu::target("avx2,popcnt,bmi")]] static std::uint64_t count(std::uint64_t v) {
    return static_cast<std::uint64_t>(__builtin_popcountll(v));
  }
};

// (Flattened: the masks and counts are built into it with the processor's instructions.)
[[gnu::target("avx2,popcnt,bmi"), gnu::flatten]] std::size_t scanLinesAvx2(const char* p, const char* end, LineMark* out,
                                                         std::size_t max) {
  return scanLinesWith<Avx2Masks>(p, end, out, max);
}
#endif

// The scan this processor runs fastest.
using LineScanFn = std::size_t (*)(const char*, const char*, LineMark*, std::size_t);
LineScanFn lineScan() {
#ifdef GAME_LOG_AVX2
  __builtin_cpu_init();  // (done already unless called before the program's constructors)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi")) {
    return scanLinesAvx2;
  }
#endif
  return scanLinesPlain;
}

inline std::uint64_t word(const char* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}

inline std::uint64_t rotate(std::uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }

// What a hand's bytes were, to tell when it is read again whether they changed: fed in
// pieces however the reads cut them, the same bytes give the same hash. Each 32 bytes
// add to four sums, with keys that change from one 32 bytes to the next, so that no sum
// waits on a product of the one before (the vector forms compute the same figures).
struct HashState {
  std::uint64_t sum[4];
  std::uint64_t key[4];
};
constexpr std::uint64_t kKeyStep[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                                       0xD6E8FEB86659FD93u};

// Each word adds its neighbour's value and the product of the halves of itself xor its key.
void hashStripesPlain(HashState& h, const char* p, std::size_t stripes) {
  for (; stripes > 0; --stripes, p += 32) {
    std::uint64_t w[4];
    for (int k = 0; k < 4; ++k) w[k] = word(p + 8 * k);
    for (int k = 0; k < 4; ++k) {
      const std::uint64_t keyed = w[k] ^ h.key[k];
      h.sum[k] += (keyed & 0xFFFFFFFFu) * (keyed >> 32) + w[k ^ 1];
      h.key[k] += kKeyStep[k];
    }
  }
}

#ifdef __SSE2__
void hashStripesSse2(HashState& h, const char* p, std::size_t stripes) {
  __m128i sum0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.sum));
  __m128i sum1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.sum + 2));
  __m128i key0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.key));
  __m128i key1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.key + 2));
  const __m128i step0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeyStep));
  const __m128i step1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeyStep + 2));
  for (; stripes > 0; --stripes, p += 32) {
    const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i keyed0 = _mm_xor_si128(w0, key0);
    const __m128i keyed1 = _mm_xor_si128(w1, key1);
    sum0 = _mm_add_epi64(sum0, _mm_add_epi64(_mm_mul_epu32(keyed0, _mm_srli_epi64(keyed0, 32)),
                                             _mm_shuffle_epi32(w0, _MM_SHUFFLE(1, 0, 3, 2))));
    sum1 = _mm_add_epi64(sum1, _mm_add_epi64(_mm_mul_epu32(keyed1, _mm_srli_epi64(keyed1, 32)),
                                             _mm_shuffle_epi32(w1, _MM_SHUFFLE(1, 0, 3, 2))));
    key0 = _mm_add_epi64(key0, step0);
    key1 = _mm_add_epi64(key1, step1);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h.sum), sum0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h.sum + 2), sum1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h.key), key0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h.key + 2), key1);
}
#endif

#ifdef GAME_LOG_AVX2
[[gnu::target("avx2")]] void hashStripesAvx2(HashState& h, const char* p, std::size_t stripes) {
  __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h.sum));
  __m256i key = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h.key));
  const __m256i step = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kKeyStep));
  for (; stripes > 0; --stripes, p += 32) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i keyed = _mm256_xor_si256(w, key);
    sum = _mm256_add_epi64(sum, _mm256_add_epi64(_mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32)),
                                                 _mm256_shuffle_epi32(w, _MM_SHUFFLE(1, 0, 3, 2))));
    key = _mm256_add_epi64(key, step);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(h.sum), sum);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(h.key), key);
}
#endif

using HashStripesFn = void (*)(HashState&, const char*, std::size_t);
HashStripesFn hashStripes() {
#ifdef GAME_LOG_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return hashStripesAvx2;
#endif
#ifdef __SSE2__
  return hashStripesSse2;
#else
  return hashStripesPlain;
#endif
}

class StreamHash {
 public:
  void reset() { *this = StreamHash(); }

  void add(const char* p, std::size_t n) {
    total_ += n;
    if (held_ > 0) {
      const std::size_t take = std::min(n, kStripe - held_);
      std::memcpy(buffer_ + held_, p, take);
      held_ += take;
      p += take;
      n -= take;
      if (held_ < kStripe) return;
      hashStripesPlain(state_, buffer_, 1);
      held_ = 0;
    }
    if (n >= kStripe) {
      stripes_(state_, p, n / kStripe);
      p += n / kStripe * kStripe;
      n %= kStripe;
    }
    std::memcpy(buffer_, p, n);
    held_ = n;
  }

  // The hash of the bytes added and of a count that goes with them.
  std::uint64_t value(std::uint64_t count) const {
    HashState last = state_;
    char rest[kStripe] = {};
    std::memcpy(rest, buffer_, held_);
    hashStripesPlain(last, rest, 1);
    std::uint64_t h = (total_ ^ 0x243F6A8885A308D3u) * kKeyStep[0] + count;
    for (int k = 0; k < 4; ++k) h = rotate((h ^ last.sum[k]) * kKeyStep[1], 31);
    h = (h ^ (h >> 29)) * kKeyStep[2];
    return h ^ (h >> 32);
  }

 private:
  static constexpr std::size_t kStripe = 32;

  HashStripesFn stripes_ = hashStripes();
  HashState state_ = {{0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u, 0x452821E638D01377u},
                      {0xBE5466CF34E90C6Cu, 0xC0AC29B7C97C50DDu, 0x3F84D5B5B5470917u, 0x9216D5D98979FB1Bu}};
  std::uint64_t total_ = 0;
  std::size_t held_ = 0;
  char buffer_[kStripe] = {};
};

void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

std::uint64_t getVarint(const char* data, std::uint64_t& pos) {
  std::uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(data[pos++]);
    v |= std::uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) return v;
  }
}

// Valid UTF-8 throughout, a sequence cut off by the end of the sample aside.
bool isUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) return true;
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// The log's keywords as UTF-8 would write them: 風, 台, 流局, 摸, 丟.
constexpr std::string_view kUtf8Keywords[] = {"\xE9\xA2\xA8", "\xE5\x8F\xB0", "\xE6\xB5\x81\xE5\xB1\x80",
                                              "\xE6\x91\xB8", "\xE4\xB8\x9F"};

// "UTF-8", "UTF-16" or null: a byte-order mark, UTF-16's every other byte NUL, or text
// that is valid UTF-8 and carries the log's keywords in UTF-8 rather than Big5.
const char* wrongEncoding(std::string_view sample) {
  if (sample.substr(0, 3) == "\xEF\xBB\xBF") return "UTF-8";
  if (sample.substr(0, 2) == "\xFF\xFE" || sample.substr(0, 2) == "\xFE\xFF") return "UTF-16";
  std::size_t halfNul = 0;
  for (std::size_t i = 0; i + 1 < sample.size(); i += 2) {
    if ((sample[i] == '\0') != (sample[i + 1] == '\0')) ++halfNul;
  }
  if (sample.size() >= 8 && halfNul * 4 >= sample.size() / 2 * 3) return "UTF-16";
  if (text::contains(sample, words::kWind) || !isUtf8(sample)) return nullptr;
  for (std::string_view keyword : kUtf8Keywords) {
    if (text::contains(sample, keyword)) return "UTF-8";
  }
  return nullptr;
}

}  // namespace

// Reads a log a piece at a time, cuts it into lines, and files each line into the hand
// being collected, which is appended to the stored text as it grows.
class GameLog::Builder {
 public:
  enum class Mode {
    kKeep,     // every hand kept in the log's memory
    kFind,     // a regular file: each hand's place and hash noted, its lines let go
    kAgain,    // hands read again from their place, their lines numbered from `lineBefore`
  };

  Builder(GameLog& log, FindingSink notice, std::string name, Mode mode = Mode::kKeep,
          std::uint64_t lineBefore = 0)
      : log_(&log), notice_(std::move(notice)), name_(std::move(name)), mode_(mode), lineNumber_(lineBefore) {
    log_->clear();
    // A hand read again was judged when the file was first read.
    if (mode == Mode::kAgain) judged_ = true;
  }

  // False once the log has been judged to be in the wrong encoding.
  bool feed(std::string_view bytes) {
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

  // The log it files into, which may have moved since the last call.
  void rebind(GameLog& log) { log_ = &log; }
  const LoadResult& result() const { return result_; }
  // A followed file that has caught up with the writer: judged on what there is.
  bool judgeNow() {
    if (judged_ || sample_.empty()) return true;
    if (!judge()) return false;
    const std::string held = std::move(held_);
    held_.clear();
    cut(held);
    return !stopped_;
  }

  LoadResult finish() {
    if (!judged_ && !judge()) return result_;
    if (!held_.empty()) {
      const std::string held = std::move(held_);
      held_.clear();
      cut(held);
    }
    if (!stopped_ && partialLength_ > 0) {
      run_ = lineEnd_ = nullptr;
      endLine(false);
    }
    // The lines only counted, a short file's too (cut just now), get their entries
    // before the open hand's lines are looked at.
    writeZeros();
    if (workingHasText_) {
      tell(workingFirstLine_, "no end line (score or drawn-hand line) follows; the lines from here on are not replayed",
           true);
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

  void reserve(std::uint64_t bytes) {
    if (mode_ != Mode::kFind) log_->text_.reserve(bytes + bytes / 8 + 64);
  }

 private:
  // The unfinished hand is dropped; the results still name where it was and its header.
  void keepCutOff() {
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

  // A hand's header: five fields, 風 in field 1.
  static bool isHeader(std::string_view line) { return line_kind::isHandHeader(text::splitAll(line, ',')); }

  bool judge() {
    judged_ = true;
    if (const char* encoding = wrongEncoding(sample_)) {
      result_ = {LoadResult::Status::kWrongEncoding,
                 name_ + " looks like " + encoding + " text; the log must be Big5"};
      held_.clear();
      return false;
    }
    return true;
  }

  void tell(std::uint64_t line, std::string message, bool definedDrop) {
    if (notice_) notice_({line, std::move(message), definedDrop});
  }

  // Cuts bytes into lines; a line cut by the end of the piece waits for the next one.
  void cut(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    const LineScanFn scan = lineScan();
    LineMark marks[kMarks];
    run_ = p;
    while (p < end && !stopped_) {
      const std::size_t count = scan(p, end, marks, kMarks);
      for (std::size_t k = 0; k < count && !stopped_; ++k) {
        k = countTurnLines(marks, k, count, p);
        if (k == count) break;
        const LineMark& mark = marks[k];
        const auto length = static_cast<std::size_t>(mark.lf - p);
        if (partialLength_ == 0) lineBegin_ = consumed_;
        consumed_ += length + 1;
        if (partialLength_ == 0 && length <= kMaxLineBytes) {
          // The usual case: a whole line in the piece, its commas counted on the way.
          const void* comma = std::memchr(p, ',', length);
          const std::size_t firstComma =
              comma ? static_cast<std::size_t>(static_cast<const char*>(comma) - p) : std::string_view::npos;
          if (workingEmpty()) run_ = p;  // where a hand that this line opens begins
          lineEnd_ = mark.lf + 1;
          process(std::string_view(p, length), mark.commas, firstComma);
        } else {
          gather(p, length, true);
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
    if (!workingEmpty()) hashTo(std::min(p, end));
  }

  // Part of a line that is not whole in the piece, or too long to keep.
  void gather(const char* p, std::size_t length, bool lf) {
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

  // Hashes the open hand's bytes up to `to`.
  void hashTo(const char* to) {
    if (mode_ != Mode::kKeep && to > run_) handHash_.add(run_, static_cast<std::size_t>(to - run_));
    run_ = to;
  }

  // The line gathered in partial_ is complete; `lf` when a line end closed it.
  void endLine(bool lf) {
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
      for (std::size_t at = firstComma; at != std::string::npos && commas < 6; at = partial_.find(',', at + 1)) ++commas;
      inPartial_ = true;
      process(partial_, commas, firstComma);
      inPartial_ = false;
    }
    partial_.clear();
    partialLength_ = 0;
    tooLong_ = false;
  }

  // Counts the usual lines while a file's hands are found, from marks[k] on while they
  // come: turn lines of an open hand that follow the line before, field 0 of one to three
  // digits and not five fields (which would be looked at for a header). They are counted
  // as file() would count them, with the state in registers; `p` moves past them. The
  // place of the first other line, which process() then files.
  std::size_t countTurnLines(const LineMark* marks, std::size_t k, std::size_t count, const char*& p) {
    if (mode_ != Mode::kFind || keepHand_ || workingEmpty() || lineNumber_ != lastNumber_ || partialLength_ != 0) return k;
    auto& groups = log_->groups_;
    const std::size_t groupLimit = handGroup_ + kMaxTurnChanges;
    std::uint64_t handBytes = handBytes_;
    std::size_t zeros = zeros_;
    std::uint32_t turn = currentTurn_;
    bool ordered = ordered_;
    const char* at = p;
    Group* last = &groups.back();
    for (; k < count; ++k) {
      const char* lf = marks[k].lf;
      const auto length = static_cast<std::size_t>(lf - at);
      if (marks[k].commas == 4 || length < 2 || handBytes > kMaxHandText || length > kMaxLineBytes) break;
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
      const std::uint32_t next = field0 == 1 ? d0 : field0 == 2 ? d0 * 10u + d1 : d0 * 100u + d1 * 10u + d2;
      if (next == last->turn) {
        if (last->lineCount == 0xFFFFFFFFu) break;
        ++last->lineCount;
      } else {
        if (groups.size() >= groupLimit) break;
        if (next < last->turn) ordered = false;
        groups.push_back({next, 1, static_cast<std::uint32_t>(log_->text_.size() + zeros - handText_)});
        last = &groups.back();
      }
      turn = next;
      handBytes += length - (at[length - 1] == '\r' ? 1 : 0);
      ++zeros;
      at = lf + 1;
    }
    const auto lines = static_cast<std::uint64_t>(zeros - zeros_);
    if (lines == 0) return k;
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

  // One whole line, without its LF, with its commas counted (at least up to six: only
  // five fields matter; a CR before the LF is no comma) and the place of its first comma.
  void process(std::string_view line, std::size_t commas, std::size_t firstComma) {
    ++lineNumber_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view field0 = line.substr(0, firstComma);
    const bool fiveFields = commas == 4;
    const bool setupLine = (fiveFields && text::contains(line, words::kWind)) || field0.empty();

    if (workingEmpty()) workingFirstLine_ = lineNumber_;
    if (!line.empty() && (setupLine || isDigit(field0[0]) || field0 == words::kTai)) workingHasText_ = true;

    if (setupLine) {
      file(0, line);
    } else if (isDigit(field0[0])) {
      std::uint64_t turn = 0;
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

  bool workingEmpty() const { return log_->groups_.size() == handGroup_; }

  // Appends one line to the working hand, in file order: to its last group when the
  // turn is the same, else as a new group (the turns then out of order when lower).
  void file(std::uint32_t turn, std::string_view line, bool endLine = false) {
    writeZeros();
    std::string& text = log_->text_;
    auto& groups = log_->groups_;
    const bool sameGroup = !workingEmpty() && groups.back().turn == turn && groups.back().lineCount < 0xFFFFFFFFu;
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
    if ((mode_ == Mode::kFind ? handBytes_ : text.size() - handText_) > kMaxHandText) {
      tell(lineNumber_, "hand holds more than 3 GiB of lines; the rest of the log is not read", false);
      stopped_ = true;
      return;
    }
    if (workingEmpty()) {
      handFirstNumber_ = lineNumber_;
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

  // The entries of lines only counted: one byte each, a length of 0 and no number.
  void writeZeros() {
    log_->text_.append(zeros_, '\0');
    zeros_ = 0;
  }

  // A line and the distance of its number from the line stored before it.
  static void putEntry(std::string& out, std::string_view line, std::int64_t distance) {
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

  // Orders the working hand's groups by turn, merging groups of one turn (their lines
  // stay in file order), and cuts off the groups above the end line's turn.
  void sortHand() {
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

  void closeHand() {
    writeZeros();
    if (stopped_) return;
    // Most hands are in turn order already and lose nothing: they stay as they are.
    if (!ordered_) sortHand();
    auto& groups = log_->groups_;
    // The end line is filed last, in the hand's last turn group.
    assert(groups.size() > handGroup_ && groups.back().lineCount > 0 && "hand closed without its end line");
    for (std::size_t g = handGroup_; g < groups.size(); ++g) log_->totalLines_ += groups[g].lineCount;
    if (mode_ == Mode::kFind) {
      if (!log_->addRange(rangeBegin_, rangeLineBefore_, foldedHash(), currentTurn_ + 1)) {
        tell(lineNumber_, "hand lies more than 4 GiB of file or lines past the one before; the rest is not read", false);
        stopped_ = true;
        return;
      }
      log_->rangesEnd_ = consumed_;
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
      if (mode_ == Mode::kAgain) hashes_.push_back(foldedHash());
    }
    log_->indexedLines_ = lineNumber_;
    handGroup_ = groups.size();
    handText_ = log_->text_.size();
    workingHasText_ = false;
    currentTurn_ = 0;
    ordered_ = true;
    capTold_ = false;
    if (log_->hands_.size() + log_->ranges_.size() >= 0xFFFFFFFEu || groups.size() >= 0xFFFFFFF0u) {
      tell(lineNumber_, "log holds more than 4294967280 hands or turn groups; the rest is not read", false);
      stopped_ = true;
    }
  }

  // What the hand's bytes, from its first line to its end line's line end, and its count
  // of lines were, to tell when it is read again whether they changed.
  std::uint32_t foldedHash() {
    hashTo(lineEnd_);
    const std::uint64_t h = handHash_.value(lineNumber_ - rangeLineBefore_);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

  // Hands the working hand's lines, just found, to the hand cache as a log of that hand.
  void handOver();

 public:
  // The hashes of the hands a kAgain builder read.
  const std::vector<std::uint32_t>& hashes() const { return hashes_; }

 private:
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
  StreamHash handHash_;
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

struct GameLog::CachedHand {
  std::uint32_t firstHand = 0;
  std::uint64_t lastUse = 0;
  bool changed = false;  // read again, the file no longer held all the hands asked for
  GameLog log;  // hands firstHand, firstHand + 1, ...
};

void GameLog::Builder::handOver() {
  const std::string_view text = std::string_view(log_->text_).substr(handText_);
  log_->keepFound(static_cast<std::uint32_t>(log_->ranges_.size() - 1), text, log_->groups_.data() + handGroup_,
                  log_->groups_.size() - handGroup_, currentTurn_ + 1, handFirstNumber_);
}

struct GameLog::Reader {
  std::unique_ptr<Builder> builder;
  FindingSink notice;
  bool follow = false;
  bool regular = false;
  bool fifo = false;  // a named FIFO or a pipe
  std::string piece;
  // A followed file's bytes read so far, to tell later that they are all still there.
  StreamHash prefix;
};

namespace {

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
    return begin + ranges_[h + 1].fileStep;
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
        range.fileBegin += ranges_[first].fileStep;
        range.lineBefore += ranges_[first].lineStep;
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
         log.hands_[same].turnGroups == ranges_[first + same].turnGroups) {
    ++same;
  }
  cached->changed = same < wanted;
  if (cached->changed) log.hands_.resize(same);
  return cached;
}

GameLog::Checkpoint GameLog::rangeOf(std::uint32_t hand) const {
  Checkpoint at = checkpoints_[hand / kCheckpointEvery];
  for (std::uint32_t h = hand / kCheckpointEvery * kCheckpointEvery + 1; h <= hand; ++h) {
    at.fileBegin += ranges_[h].fileStep;
    at.lineBefore += ranges_[h].lineStep;
  }
  return at;
}

bool GameLog::addRange(std::uint64_t fileBegin, std::uint64_t lineBefore, std::uint32_t hash,
                       std::uint32_t turnGroups) {
  const std::uint64_t fileStep = fileBegin - lastRange_.fileBegin;
  const std::uint64_t lineStep = lineBefore - lastRange_.lineBefore;
  const bool whole = ranges_.size() % kCheckpointEvery == 0;
  if (!whole && (fileStep > 0xFFFFFFFFu || lineStep > 0xFFFFFFFFu)) return false;
  if (whole) checkpoints_.push_back({fileBegin, lineBefore});
  ranges_.push_back({whole ? 0 : static_cast<std::uint32_t>(fileStep), whole ? 0 : static_cast<std::uint32_t>(lineStep),
                     hash, turnGroups});
  lastRange_ = {fileBegin, lineBefore};
  return true;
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
  while (handCount() < hands && indexMore(kReadPiece)) {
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

GameLog::FileState GameLog::stateOf(const struct stat& info) {
  FileState state;
  state.size = static_cast<std::uint64_t>(info.st_size);
  state.inode = static_cast<std::uint64_t>(info.st_ino);
  state.device = static_cast<std::uint64_t>(info.st_dev);
  state.mtimeNs = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  return state;
}

GameLog::FileState GameLog::fileState() const {
  if (!fileBacked_) return {};
  FileState state = lastRead_;
  state.end = bytesRead_;
  state.tailHash = std::hash<std::string_view>{}(tail_);
  if (reader_ && reader_->follow && reader_->regular) {
    state.prefixHash = reader_->prefix.value(0);
    state.prefixKnown = true;
  }
  return state;
}

GameLog::Change GameLog::checkFile() const { return checkFile(fileState()); }

GameLog::Change GameLog::checkFile(const FileState& since, bool wholePrefix) const {
  if (!fileBacked_) return Change::kUnchanged;
  struct stat byName {};
  if (::stat(path_.c_str(), &byName) != 0) return errno == ENOENT || errno == ENOTDIR ? Change::kDeleted : Change::kReplaced;
  if (static_cast<std::uint64_t>(byName.st_ino) != since.inode || static_cast<std::uint64_t>(byName.st_dev) != since.device) {
    return Change::kReplaced;
  }
  struct stat open {};
  if (::fstat(file_.fd(), &open) != 0) return Change::kDeleted;
  const FileState now = stateOf(open);
  if (now.size < since.end || now.size < since.size) return Change::kTruncated;
  // The bytes before the old end must still be what was read. Looked at even when the
  // size and time are the same: a time is only as fine as the clock's tick, and a
  // rewrite in place keeps the size.
  const std::uint64_t length = std::min(since.end, kTailBytes);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::uint64_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(file_.fd(), bytes.data() + got, static_cast<std::size_t>(length - got),
                              static_cast<off_t>(since.end - length + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Change::kRewritten;
    got += static_cast<std::uint64_t>(n);
  }
  if (std::hash<std::string_view>{}(bytes) != since.tailHash) return Change::kRewritten;
  if (wholePrefix && since.prefixKnown) {
    StreamHash prefix;
    std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, std::max<std::uint64_t>(since.end, 1))),
                      '\0');
    std::uint64_t at = 0;
    while (at < since.end) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), since.end - at));
      const ssize_t n = ::pread(file_.fd(), piece.data(), want, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Change::kRewritten;
      prefix.add(piece.data(), static_cast<std::size_t>(n));
      at += static_cast<std::uint64_t>(n);
    }
    if (prefix.value(0) != since.prefixHash) return Change::kRewritten;
  }
  return now.size > since.end ? Change::kAppended : Change::kUnchanged;
}

const char* GameLog::describe(Change change) {
  switch (change) {
    case Change::kUnchanged: return "unchanged";
    case Change::kAppended: return "appended to";
    case Change::kRewritten: return "rewritten";
    case Change::kTruncated: return "truncated";
    case Change::kReplaced: return "replaced";
    case Change::kDeleted: return "deleted";
  }
  return "changed";
}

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

const GameLog::Entry& GameLog::entryAt(std::size_t h, std::size_t g, std::uint32_t index) const {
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

const GameLog::Group* GameLog::findGroup(std::uint32_t hand, std::uint32_t turn) const {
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

std::uint32_t GameLog::turnGroupCount(std::uint32_t hand) const {
  if (fileBacked_) return hand < available_ ? ranges_[hand].turnGroups : 0;
  return hand < hands_.size() ? hands_[hand].turnGroups : 0;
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
