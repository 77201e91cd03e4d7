#include "window/console_prompt.h"

#include <istream>
#include <locale>
#include <ostream>

std::optional<std::string> askFileName(std::istream& in, std::ostream& out) {
  out << "Enter file name: " << std::flush;
  // As `in >> word` reads, but a byte at a time, so that an endless line is refused
  // once it passes the cap instead of filling memory.
  std::string word;
  const std::istream::sentry ready(in);  // skips the leading whitespace
  if (ready) {
    const auto& ctype = std::use_facet<std::ctype<char>>(in.getloc());
    for (;;) {
      const int next = in.peek();
      if (next == std::istream::traits_type::eof()) break;
      if (ctype.is(std::ctype_base::space, std::istream::traits_type::to_char_type(next))) break;
      if (word.size() == kMaxTypedFileName) return std::nullopt;
      word.push_back(std::istream::traits_type::to_char_type(in.get()));
    }
  }
  if (word.empty()) return "test2.csv";
  return word;
}
