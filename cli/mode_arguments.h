#pragma once
// What the one-log text modes (--summary, --script, --check, --audit) and the window share
// in reading their command lines: the usage error, the one LOG after the mode, --jobs N.

#include <optional>
#include <string>
#include <string_view>

// "mahjong-replay: MESSAGE" and the usage on standard error; the status 2.
int usageError(const std::string& message);

// The one LOG after a mode's options, from argv[at]: "--" may come first, so that a log
// whose name starts with '-' can be named; an option where the log is expected is
// refused. Nothing, with what is wrong in `problem`, when there is not exactly one.
std::optional<std::string> onlyLog(int argc, char** argv, int at, std::string_view mode, std::string& problem);

// --jobs N at argv[at], when it is there and not given yet: true with `at` past it and
// the number in `jobs`. A bad or missing number is `problem`.
bool jobsOption(int argc, char** argv, int& at, std::optional<unsigned>& jobs, std::string& problem);
