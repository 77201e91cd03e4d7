/*
 * Cuts log lines and lists into fields and words, reads numbers from them, and makes texts
 * printable for messages. The splitters copy no text: they fill a Fields with views into the
 * caller's bytes, the first sixteen inline and later ones in its overflow vector. The number
 * readers report failure through their return value, not by throwing. Apart from the one stream
 * that nullStream shares among its callers, nothing here keeps state between calls.
 */
#include "tiles/text.h"

#include <charconv>
#include <ostream>
#include <streambuf>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace text {

void Fields::pushPastInline(std::string_view field) {
  // Field i past the inline ones sits at overflow_[i - 16], so the vector stops at 4080 entries
  // while size_ goes on counting.
  if (size_ < kMaxStored) overflow_.push_back(field);
  ++size_;
}

Fields splitAll(std::string_view line, char delimiter) {
  Fields fields;
  const char* const begin = line.data();
  const std::size_t n = line.size();
  std::size_t start = 0;
  std::size_t i = 0;
  // As push_back does, with the count set once at the end.
  std::size_t count = 0;
  auto put = [&](std::size_t from, std::size_t to) {
    if (count < Fields::kInline) {
      fields.inline_[count] = {begin + from, to - from};
    } else if (count < Fields::kMaxStored) {
      fields.overflow_.push_back(std::string_view(begin + from, to - from));
    }
    ++count;
  };
  // Needs the delimiters in ascending order, since each cut begins the next field just after
  // itself.
  auto cutAt = [&](std::size_t at) {
    put(start, at);
    start = at + 1;
  };
#ifdef __SSE2__
  // Sixteen bytes at a time: a mask of the delimiters, then one field per set bit.
  const __m128i wanted = _mm_set1_epi8(delimiter);
  auto maskAt = [&](std::size_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
  };
  for (; i + 16 <= n; i += 16) {
    // Bit k of the mask is byte i + k, so taking the lowest set bit and then clearing it yields
    // the cuts from left to right.
    for (unsigned mask = maskAt(i); mask != 0; mask &= mask - 1) {
      cutAt(i + static_cast<std::size_t>(__builtin_ctz(mask)));
    }
  }
  if (i < n && n >= 16) {
    // The last bytes, as the sixteen that end the line, without those already seen.
    const std::size_t last = n - 16;
    // With n = 20 and i = 16, last is 4: shifting by 12 and back clears the bits of bytes 4 to 15,
    // which the loop above has cut already.
    for (unsigned mask = maskAt(last) >> (i - last) << (i - last); mask != 0; mask &= mask - 1) {
      cutAt(last + static_cast<std::size_t>(__builtin_ctz(mask)));
    }
    i = n;
  }
#endif
  for (; i < n; ++i) {
    if (begin[i] == delimiter) cutAt(i);
  }
  // The rest after the last delimiter is a field even when empty: "a," gives "a" and "".
  put(start, n);
  fields.size_ = count;
  return fields;
}

Fields splitWords(std::string_view text) {
  Fields words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::optional<std::int32_t> parseDecimalRest(std::string_view text) {
  // The usual number, a seat or a meld entry: one or two digits and nothing else.
  if (!text.empty() && text.size() <= 2) {
    // A byte below '0' wraps to a huge unsigned value, so one comparison rejects both sides. Texts
    // such as "-5" or "5x" fall through to the general path.
    const unsigned first = static_cast<unsigned char>(text[0]) - unsigned{'0'};
    if (first < 10) {
      if (text.size() == 1) return static_cast<std::int32_t>(first);
      const unsigned second = static_cast<unsigned char>(text[1]) - unsigned{'0'};
      if (second < 10) return static_cast<std::int32_t>(first * 10 + second);
    }
  }
  std::size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    // Checked at every digit, so value cannot overflow however long the text is. Exactly 2^31
    // passes here because -2147483648 is valid; the range check below refuses it without the
    // minus.
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string printable(std::string_view text, std::size_t maxBytes) {
  std::string out;
  const bool cut = text.size() > maxBytes;
  // Leaves room for the dots: a limit of 512 keeps 509 bytes of the text.
  if (cut) text = text.substr(0, maxBytes > 3 ? maxBytes - 3 : 0);
  out.reserve(text.size());
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Where char is signed, Big5 bytes from 0x80 up would otherwise compare as negative and be
    // escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  if (cut) out += "...";
  return out;
}

namespace {
template <typename T>
bool parseCountAs(std::string_view text, T& value) {
  T parsed = 0;
  if (text.empty()) return false;
  // For unsigned types from_chars accepts no sign or leading space and reports overflow; comparing
  // end refuses trailing text such as "12x".
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}
}  // namespace

bool parseCount(std::string_view text, std::uint32_t& value) { return parseCountAs(text, value); }
bool parseCount(std::string_view text, std::uint64_t& value) { return parseCountAs(text, value); }

std::ostream& nullStream() {
  class NullBuffer final : public std::streambuf {
   protected:
    // Reporting each write as done keeps the stream from entering a failed state.
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  // Constructed before the stream that points to it, and so destroyed after it.
  static NullBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}

}  // namespace text
