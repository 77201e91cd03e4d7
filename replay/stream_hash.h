#pragma once
// A fast 64-bit hash of bytes that come in pieces: the game log hashes each hand's bytes
// as it reads them, and a followed file's whole prefix, to tell later whether they are
// still what was read. Fed in pieces however the reads cut them, the same bytes give the
// same hash; the vector forms (picked at run time) compute the same figures as the plain.
// Not for anything an adversary picks: it finds changes, it does not prove sameness.

#include <cstddef>
#include <cstdint>

namespace stream_hash {

// Each 32 bytes add to four sums, with keys that change from one 32 bytes to the next,
// so that no sum waits on a product of the one before.
struct HashState {
  std::uint64_t sum[4];
  std::uint64_t key[4];
};
using HashStripesFn = void (*)(HashState&, const char*, std::size_t);
// The form of the stripe loop this processor runs fastest.
HashStripesFn hashStripes();

class StreamHash {
 public:
  void reset() { *this = StreamHash(); }
  void add(const char* p, std::size_t n);
  // The hash of the bytes added and of a count that goes with them.
  std::uint64_t value(std::uint64_t count) const;

 private:
  static constexpr std::size_t kStripe = 32;

  HashStripesFn stripes_ = hashStripes();
  HashState state_ = {{0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u, 0x452821E638D01377u},
                      {0xBE5466CF34E90C6Cu, 0xC0AC29B7C97C50DDu, 0x3F84D5B5B5470917u, 0x9216D5D98979FB1Bu}};
  std::uint64_t total_ = 0;
  std::size_t held_ = 0;
  char buffer_[kStripe] = {};
};

}  // namespace stream_hash
