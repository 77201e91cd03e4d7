/*
 * Folds bytes into four 64-bit sums, one 32-byte stripe at a time, and mixes the sums into one
 * number on request. StreamHash::add holds back the bytes short of a stripe and gives whole
 * stripes to the form that hashStripes picked; value finishes on a copy. The forms must agree bit
 * for bit, because held bytes and the tail go through the plain one whichever was picked.
 */
#include "replay/stream_hash.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define STREAM_HASH_AVX2 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stream_hash {

namespace {

// Copying allows any alignment; the word takes the machine's own byte order, as the vector loads
// do.
inline std::uint64_t word(const char* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// `by` must stay within 1 to 63, since a shift by 64 is undefined.
inline std::uint64_t rotate(std::uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }

constexpr std::uint64_t kKeyStep[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                                       0xD6E8FEB86659FD93u};

// Each word adds its neighbour's value and the product of the halves of itself xor its key.
void hashStripesPlain(HashState& h, const char* p, std::size_t stripes) {
  for (; stripes > 0; --stripes, p += 32) {
    std::uint64_t w[4];
    for (int k = 0; k < 4; ++k) w[k] = word(p + 8 * k);
    for (int k = 0; k < 4; ++k) {
      const std::uint64_t keyed = w[k] ^ h.key[k];
      // k ^ 1 pairs word 0 with 1 and 2 with 3. Adding the neighbour keeps a word's bits in the
      // hash even when half of its keyed value is zero and the product vanishes.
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
    // _mm_mul_epu32 multiplies the low 32 bits of each lane, so the shift brings the high half
    // down to meet the low one. The shuffle swaps the two 64-bit words, which is the plain form's
    // w[k ^ 1].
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

#ifdef STREAM_HASH_AVX2
// Compiled for AVX2 whatever the build's flags, so it may be called only after the processor check
// in hashStripes.
[[gnu::target("avx2")]] void hashStripesAvx2(HashState& h, const char* p, std::size_t stripes) {
  __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h.sum));
  __m256i key = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h.key));
  const __m256i step = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kKeyStep));
  for (; stripes > 0; --stripes, p += 32) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i keyed = _mm256_xor_si256(w, key);
    // This shuffle works within each 128-bit half, so the pairs stay 0 with 1 and 2 with 3.
    sum = _mm256_add_epi64(sum, _mm256_add_epi64(_mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32)),
                                                 _mm256_shuffle_epi32(w, _MM_SHUFFLE(1, 0, 3, 2))));
    key = _mm256_add_epi64(key, step);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(h.sum), sum);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(h.key), key);
}
#endif

}  // namespace

using HashStripesFn = void (*)(HashState&, const char*, std::size_t);
HashStripesFn hashStripes() {
#ifdef STREAM_HASH_AVX2
  // Needed before the query below when a StreamHash is built ahead of the program's constructors.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return hashStripesAvx2;
#endif
#ifdef __SSE2__
  return hashStripesSse2;
#else
  return hashStripesPlain;
#endif
}

// Between calls held_ stays below 32. With 20 bytes held, adding 50 takes 12 to fill the buffer,
// hashes that stripe, hashes 32 straight from the input and holds the last 6.
void StreamHash::add(const char* p, std::size_t n) {
  total_ += n;
  if (held_ > 0) {
    const std::size_t take = std::min(n, kStripe - held_);
    std::memcpy(buffer_ + held_, p, take);
    held_ += take;
    p += take;
    n -= take;
    // The piece is used up and the stripe still short; going on would set held_ to 0 and lose the
    // bytes held.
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
std::uint64_t StreamHash::value(std::uint64_t count) const {
  // Working on a copy leaves the stream as it was, so more bytes can be added afterwards.
  HashState last = state_;
  char rest[kStripe] = {};
  std::memcpy(rest, buffer_, held_);
  // The tail is padded with zeros and hashed even when nothing is held; total_ below tells real
  // zero bytes from padding.
  hashStripesPlain(last, rest, 1);
  std::uint64_t h = (total_ ^ 0x243F6A8885A308D3u) * kKeyStep[0] + count;
  // Multiplying and rotating between sums makes their order count.
  for (int k = 0; k < 4; ++k) h = rotate((h ^ last.sum[k]) * kKeyStep[1], 31);
  // A product carries changes only upwards, so the shifts bring high bits back down to the low
  // ones.
  h = (h ^ (h >> 29)) * kKeyStep[2];
  return h ^ (h >> 32);
}

}  // namespace stream_hash
