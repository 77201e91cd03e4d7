#pragma once
// The start-up dialogue on the console: the program started without a log (and not from
// a launcher) asks for a file name on standard input.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

// The longest file name the start-up dialogue takes, in bytes.
inline constexpr std::size_t kMaxTypedFileName = 4096;

// Writes "Enter file name: " to `out` and reads one whitespace-delimited word from `in`;
// "test2.csv" when the input ends first. A word longer than kMaxTypedFileName is refused
// (nothing, with the rest left unread), and never more than that is held.
std::optional<std::string> askFileName(std::istream& in, std::ostream& out);
