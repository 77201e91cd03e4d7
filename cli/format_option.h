#pragma once
// "--format NAME", as the text modes that write more than one format take it.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Reads the name after argv[i] == "--format" into `format` and moves i onto it. The name
// must come once and be one of `names`; otherwise nothing is read and the message to give
// is returned ("--format needs text, json or tsv, not 'x'"). Empty when it was read.
std::string takeFormat(int argc, char** argv, int& i, std::optional<std::string>& format,
                       std::initializer_list<std::string_view> names);
