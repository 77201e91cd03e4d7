#include "replay/line_scan.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace line_scan {

namespace {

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
#define LINE_SCAN_AVX2 1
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

}  // namespace

LineScanFn lineScan() {
#ifdef LINE_SCAN_AVX2
  __builtin_cpu_init();  // (done already unless called before the program's constructors)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi")) {
    return scanLinesAvx2;
  }
#endif
  return scanLinesPlain;
}

}  // namespace line_scan
