// Writes the code page 950 table the page's module decodes Big5 with, read from iconv
// so that it decodes exactly as the desktop viewer does (the browser's own Big5 decoder
// differs from CP950 on thousands of byte pairs).
//   make_cp950 OUT.inc
// For each single byte: its code point, kLead when it starts a pair, kBad when iconv
// refuses it. For each pair of a lead byte and a second byte 0x40 to 0xFE: its code
// point, or kBad.

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::uint32_t kBad = 0xFFFFFFFF;
constexpr std::uint32_t kLead = 0xFFFFFFFE;

// The one code point `bytes` make, kBad, or kLead for an incomplete character.
std::uint32_t convert(iconv_t cd, const char* bytes, std::size_t length) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[16];
  char* in = const_cast<char*>(bytes);
  std::size_t inLeft = length;
  char* dst = out;
  std::size_t dstLeft = sizeof out;
  if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
    return errno == EINVAL ? kLead : kBad;
  }
  if (inLeft != 0 || dst - out != 4) return kBad;
  std::uint32_t c = 0;
  for (int i = 0; i < 4; ++i) c = (c << 8) | static_cast<unsigned char>(out[i]);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_cp950 OUT.inc\n");
    return 2;
  }
  iconv_t cd = iconv_open("UTF-32BE", "CP950");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "make_cp950: iconv cannot convert CP950\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by web/make_cp950 from iconv's CP950.\n");
  std::fprintf(out, "constexpr std::uint32_t kSingle[256] = {\n");
  bool lead[256] = {};
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const std::uint32_t c = convert(cd, &byte, 1);
    lead[b] = c == kLead;
    std::fprintf(out, "0x%X,%s", static_cast<unsigned>(c), b % 8 == 7 ? "\n" : "");
  }
  std::fprintf(out, "};\n// [lead - 0x80][second - 0x40]\nconstexpr std::uint32_t kPair[128][191] = {\n");
  for (int l = 0x80; l < 0x100; ++l) {
    std::fprintf(out, "{");
    for (int t = 0x40; t < 0xFF; ++t) {
      std::uint32_t c = kBad;
      if (lead[l]) {
        const char pair[2] = {static_cast<char>(l), static_cast<char>(t)};
        c = convert(cd, pair, 2);
        if (c == kLead) c = kBad;
      }
      std::fprintf(out, "0x%X,", static_cast<unsigned>(c));
    }
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n");
  iconv_close(cd);
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  for (int b = 0; b < 0x80; ++b) {
    if (lead[b]) {
      std::fprintf(stderr, "make_cp950: byte 0x%02X starts a pair; the table holds lead bytes from 0x80 only\n", b);
      return 1;
    }
  }
  return 0;
}
