/*
 * Looks for the plainest signs first: a byte-order mark, then the pattern of NULs, then keywords
 * in text that passes as UTF-8. Null means that no wrong encoding was recognised, not that the
 * sample is proved to be Big5.
 */
#include "replay/log_encoding.h"

#include "tiles/text.h"
#include "tiles/words.h"

namespace log_encoding {

namespace {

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
      // A continuation byte can't begin a sequence; nor can C0 and C1, which only start overlong
      // forms, or F5 and up, past U+10FFFF.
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

}  // namespace

const char* wrongEncoding(std::string_view sample) {
  if (sample.substr(0, 3) == "\xEF\xBB\xBF") return "UTF-8";
  if (sample.substr(0, 2) == "\xFF\xFE" || sample.substr(0, 2) == "\xFE\xFF") return "UTF-16";
  std::size_t halfNul = 0;
  for (std::size_t i = 0; i + 1 < sample.size(); i += 2) {
    if ((sample[i] == '\0') != (sample[i + 1] == '\0')) ++halfNul;
  }
  // Three quarters of the pairs must hold exactly one NUL: 1536 of the 2048 pairs in 4096 bytes.
  // Under 8 bytes there are too few pairs to judge.
  if (sample.size() >= 8 && halfNul * 4 >= sample.size() / 2 * 3) return "UTF-16";
  if (text::contains(sample, words::kWind) || !isUtf8(sample)) return nullptr;
  for (std::string_view keyword : kUtf8Keywords) {
    if (text::contains(sample, keyword)) return "UTF-8";
  }
  return nullptr;
}

}  // namespace log_encoding
