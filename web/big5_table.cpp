// Big5 decoding for the page's module, which has no iconv: decodeBig5's decoding from a
// table made from iconv's CP950 at build time, with iconv's handling of bad bytes as
// texts/big5.cpp sees it (a byte that starts no character, and a lead byte cut off at the
// end, each become U+FFFD, and decoding goes on after that one byte).

#include <cstdint>

#include "web/big5_table.h"

namespace {

constexpr std::uint32_t kBad = 0xFFFFFFFF;
constexpr std::uint32_t kLead = 0xFFFFFFFE;
#include "cp950_table.inc"

void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string web::decodeCp950Table(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::uint32_t c = kSingle[b];
    std::size_t used = 1;
    if (c == kLead) {
      c = kBad;
      if (i + 1 < bytes.size()) {
        const auto t = static_cast<unsigned char>(bytes[i + 1]);
        if (t >= 0x40 && t < 0xFF && kPair[b - 0x80][t - 0x40] != kBad) {
          c = kPair[b - 0x80][t - 0x40];
          used = 2;
        }
      }
    }
    appendUtf8(out, c == kBad ? 0xFFFD : c);
    i += used;
  }
  return out;
}
