#pragma once
// Byte-string helpers shared by the loader, the replay and the seats. All text is Big5
// bytes that are never decoded; everything here works on bytes.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// A message about a record is cut to this many bytes (a quoted field can be megabytes
// long), wherever it is written.
inline constexpr std::size_t kMaxMessageBytes = 512;

// A split line or list: views into the text that was split, which must outlive it.
// Holds up to 16 fields without allocating. Only the first kMaxStored fields are kept
// (no record reads further); size() still counts them all, and a field past the kept
// ones reads as empty, so a line of millions of commas costs no memory.
class Fields {
 public:
  static constexpr std::size_t kMaxStored = 4096;

  Fields() = default;
  // Copies only the filled spans: the rest of the inline storage is never read.
  Fields(const Fields& other) : overflow_(other.overflow_), size_(other.size_) { copyInline(other); }
  Fields(Fields&& other) noexcept : overflow_(std::move(other.overflow_)), size_(other.size_) { copyInline(other); }
  Fields& operator=(const Fields& other) {
    if (this != &other) {
      overflow_ = other.overflow_;
      size_ = other.size_;
      copyInline(other);
    }
    return *this;
  }
  Fields& operator=(Fields&& other) noexcept {
    overflow_ = std::move(other.overflow_);
    size_ = other.size_;
    copyInline(other);
    return *this;
  }
  ~Fields() = default;

  void push_back(std::string_view field) {
    // Inline, since every line replayed is split: records rarely pass the inline fields.
    if (size_ < kInline) {
      inline_[size_++] = {field.data(), field.size()};
      return;
    }
    pushPastInline(field);
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Needs i < size(); field() is for indexes a record may not have.
  std::string_view operator[](std::size_t i) const {
    assert(i < size_ && "field index past the end of the record");
    if (i < kInline) return std::string_view(inline_[i].data, inline_[i].size);
    return i - kInline < overflow_.size() ? overflow_[i - kInline] : std::string_view{};
  }
  // Field i, or the empty text when the record has no field i.
  std::string_view field(std::size_t i) const { return i < size_ ? (*this)[i] : std::string_view{}; }

 private:
  // Fills the fields with its count kept in a register, not stored at every field.
  friend Fields splitAll(std::string_view line, char delimiter);
  static constexpr std::size_t kInline = 16;
  // Left unset until filled: a record is split for every line replayed.
  struct Span {
    const char* data;
    std::size_t size;
  };
  void pushPastInline(std::string_view field);
  void copyInline(const Fields& other) {
    const std::size_t filled = size_ < kInline ? size_ : kInline;
    for (std::size_t i = 0; i < filled; ++i) inline_[i] = other.inline_[i];
  }

  std::array<Span, kInline> inline_;
  std::vector<std::string_view> overflow_;
  std::size_t size_ = 0;
};

// Cuts at every delimiter byte: n delimiters give n + 1 fields, empty ones included.
Fields splitAll(std::string_view line, char delimiter);

// The pieces between spaces (0x20 only); runs of spaces separate like one, and leading
// or trailing spaces give no piece.
Fields splitWords(std::string_view text);

// Calls f(word) for each piece between spaces, as splitWords would give them, without
// collecting them.
template <typename F>
void forEachWord(std::string_view text, F&& f) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // The common piece, a two-byte tile code followed by a space or the end.
    if (i + 2 <= n && text[i + 1] != ' ' && (i + 2 == n || text[i + 2] == ' ')) {
      f(std::string_view(text.data() + i, 2));
      i += 3;
      continue;
    }
    const std::size_t start = i;
    while (i < n && text[i] != ' ') ++i;
    f(std::string_view(text.data() + start, i - start));
  }
}

// Reads a number as a standard string-to-integer conversion does: optional leading
// white space, an optional sign, digits; anything after the digits is ignored.
// Empty when there are no digits or the value does not fit a signed 32-bit integer.
// (The one-digit number, a seat, read in line: every action record names one.)
std::optional<std::int32_t> parseDecimalRest(std::string_view text);
inline std::optional<std::int32_t> parseDecimal(std::string_view text) {
  if (text.size() == 1) {
    const unsigned digit = static_cast<unsigned char>(text[0]) - unsigned{'0'};
    if (digit < 10) return static_cast<std::int32_t>(digit);
  }
  return parseDecimalRest(text);
}

// A plain decimal count for the command line and commands: digits only, nothing else,
// within the type. False for anything else, `value` then unchanged.
bool parseCount(std::string_view text, std::uint32_t& value);
bool parseCount(std::string_view text, std::uint64_t& value);

// `text` with every control byte (below 0x20, and 0x7F) written as \r, \n, \t or
// \xNN, so that a message is always one printable line; other bytes (Big5 included)
// are kept. Longer than `maxBytes`, it is cut there and ends in "...".
std::string printable(std::string_view text, std::size_t maxBytes = SIZE_MAX);

// A stream that drops whatever is written to it, for output nobody reads.
std::ostream& nullStream();

// Byte order and equality as std::string has them, written out for short texts (meld
// list entries are a byte or two), where a call to memcmp costs more than the bytes.
inline bool byteLess(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}
inline bool sameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

inline bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// A value's bytes appended to `out`, and a text after its length: a state written so
// that two states compare as byte strings.
template <typename T>
void appendBytes(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
inline void appendSized(std::string& out, std::string_view bytes) {
  appendBytes(out, bytes.size());
  out += bytes;
}

}  // namespace text
