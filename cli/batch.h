#pragma once
// Several logs and folders for --summary, --check, --audit and --results. A folder stands
// for its *.csv files (not recursively, in byte order of their names). Each file is read
// by a worker process of its own running the one-file mode (the engine is one per
// process), at most one worker per core, its standard output and standard error kept in
// unnamed temporary files in $TMPDIR; each file's output is then written whole, in the
// order of the arguments, followed by its standard error. --stats adds its files up in
// any order: a folder's files are then taken as the folder lists them, never held whole.
//
//   mahjong-replay --summary [--utf8] [--] LOG|DIR...
//   mahjong-replay --check [--] LOG|DIR...
//   mahjong-replay --audit [--] LOG|DIR...
//   mahjong-replay --results [--format tsv|json] [--] LOG|DIR...
//   mahjong-replay --stats [--format ...] [--] LOG|DIR...  (each worker writes a partial,
//                                                       added up here and not written)
//   mahjong-replay --review [--seat S] [--format text|json|tsv] [--] LOG|DIR...
//
// The exit status is the highest of the files' (a worker killed by signal N counts as
// 128 + N); 130 or 143 when the run itself is stopped by SIGINT or SIGTERM.

#include <string>
#include <string_view>
#include <vector>

#include "stats/stats.h"

enum class BatchMode { kSummary, kCheck, kAudit, kResults, kStats, kReview };

struct BatchOptions {
  BatchMode mode = BatchMode::kSummary;
  bool utf8 = false;  // --summary --utf8
  bool json = false;  // --results --format json
  std::string format = "text";  // --review --format
  int seat = -1;                // --review --seat S
  std::vector<std::string> logs;  // as given: logs and folders
  unsigned jobs = 0;  // --summary --jobs N: at most N workers (0: one per core)
  stats::Sums* sums = nullptr;  // --stats: where each file's partial is added
  bool* stopped = nullptr;      // set when SIGINT or SIGTERM stopped the run
};

// True when `logs` (the LOG arguments of one of the modes) ask for more than the one-file
// mode: several of them, or a folder. Always false inside a worker, which reads one.
bool needsBatch(const std::vector<std::string>& logs);

// A file name as a text field: invalid UTF-8 as U+FFFD, so that the output stays UTF-8.
std::string validUtf8(std::string_view bytes);

// Runs the mode over every file of `options.logs`; returns the exit status.
int runBatch(const BatchOptions& options);
