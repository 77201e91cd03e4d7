#pragma once
// Text as a field of the UTF-8 outputs (--results, --review, the batch's file column):
// file names made valid UTF-8, JSON strings and TSV fields.

#include <string>
#include <string_view>

// A file name as a text field: invalid UTF-8 as U+FFFD, so that the output stays UTF-8.
std::string validUtf8(std::string_view bytes);

// A JSON string of UTF-8 text, quoted, with quotes, backslashes and control bytes escaped.
std::string jsonString(std::string_view utf8);
// A TSV field of UTF-8 text: tabs, line ends and backslashes written as escapes.
std::string tsvText(std::string_view utf8);
