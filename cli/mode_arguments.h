#pragma once
// What the one-log text modes (--summary, --script, --check, --audit) and the window share
// in reading their command lines: the usage errors, one pass over the options right after
// the mode, and what the arguments after them are (one LOG, or the logs of a batch).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {
class Mode;
}

// "mahjong-replay: MESSAGE" and the usage on standard error; the status 2.
int usageError(const std::string& message);

// A mode's command line, read once: the options right after the mode (--utf8 and --jobs N,
// where the mode takes them, each once, in any order), then the rest as given.
struct LogArguments {
  bool utf8 = false;
  std::optional<unsigned> jobs;
  // A --jobs without a good number; the rest then starts at that --jobs.
  std::string problem;
  std::vector<std::string_view> rest;
  // --follow in the rest before any "--" (--summary --follow reads the rest itself).
  bool follow = false;
};

// Reads argv[2...] (argv[1] is the mode): --utf8 only when `utf8`, --jobs N only when
// `jobs`.
LogArguments readLogArguments(int argc, char** argv, bool utf8, bool jobs);

// The one LOG that the rest should be: "--" may come first, so that a log whose name
// starts with '-' can be named; an option where the log is expected is refused. Nothing,
// with what is wrong in `problem`, when there is not exactly one.
std::optional<std::string> onlyLog(const LogArguments& arguments, std::string_view mode, std::string& problem);

// True when the rest names several logs or a folder, to be run by a batch (never with a
// bad --jobs, which is the one-log mode's to report).
bool namesSeveralLogs(const LogArguments& arguments);
// Runs `mode` (argv[1] is `name`) over the logs and folders of such a rest, "--" ending
// the options there too, at most --jobs N workers at once; its exit status, or 2 with the
// usage error on standard error when an option is among them.
int runBatch(const LogArguments& arguments, std::string_view name, batch::Mode& mode);
