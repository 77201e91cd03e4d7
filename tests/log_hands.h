#pragma once
// A log's bytes as hands of lines, for tests that change some hands of a real log.

#include <string>
#include <vector>

namespace log_hands {

using Hand = std::vector<std::string>;

// The hands of a log: each starts at a header line (its second field names a wind, 風
// in Big5) and holds its lines with their line ends.
inline std::vector<Hand> handsOf(const std::string& bytes) {
  std::vector<Hand> hands;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find('\n', at);
    const std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    at = end == std::string::npos ? bytes.size() : end + 1;
    const std::size_t comma = line.find(',');
    const bool header = comma != std::string::npos && line.find("\xad\xb7", comma) < line.find(',', comma + 1);
    if (header || hands.empty()) hands.emplace_back();
    hands.back().push_back(line);
  }
  return hands;
}

inline std::string join(const std::vector<Hand>& hands) {
  std::string bytes;
  for (const Hand& hand : hands) {
    for (const std::string& line : hand) bytes += line;
  }
  return bytes;
}

// Field i of a line replaced.
inline std::string withField(const std::string& line, std::size_t i, const std::string& value) {
  std::size_t begin = 0;
  for (std::size_t k = 0; k < i; ++k) begin = line.find(',', begin) + 1;
  const std::size_t end = line.find_first_of(",\r\n", begin);
  return line.substr(0, begin) + value + line.substr(end);
}

}  // namespace log_hands
