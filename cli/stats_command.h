#pragma once
// The --stats mode: how each seat plays over the hands of many logs, with 95 % intervals,
// a comparison of two sets of logs, and partial sums that merge into what one run gives.
//
//   mahjong-replay --stats [--format text|json|tsv|partial] [--] LOG|DIR... [--versus LOG|DIR...]
//   mahjong-replay --stats --merge [--format text|json|tsv|partial] PARTIAL... [--versus PARTIAL...]

#include <string>
#include <vector>

#include "stats/stats.h"

// Adds the stats of every file of `logs` (logs and folders, read by the batch workers when
// there are several) to `sums`; returns the highest exit status of the files'. `stopped`,
// when given, is set when SIGINT or SIGTERM stopped the run.
int addStatsOf(const std::vector<std::string>& logs, stats::Sums& sums, bool* stopped = nullptr);

// argv[1] is "--stats". Returns the exit status: 0, 2 for bad arguments, 1 when a log or
// a partial cannot be used (the others are still counted).
int statsCommand(int argc, char** argv);
