#pragma once
// Whether the start of a file is a log in the wrong encoding: the log is Big5, and a file
// saved as UTF-8 or UTF-16 would otherwise be read as a log of no hands, without a word.

#include <cstddef>
#include <string_view>

namespace log_encoding {

// The encoding is judged from this much of the start of the file.
inline constexpr std::size_t kEncodingSample = 4096;

// "UTF-8", "UTF-16" or null: a byte-order mark, UTF-16's every other byte NUL, or text
// that is valid UTF-8 and carries the log's keywords in UTF-8 rather than Big5.
const char* wrongEncoding(std::string_view sample);

}  // namespace log_encoding
