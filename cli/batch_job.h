#pragma once
// What a batch runs on one file: the one-file mode of its options, as the command line
// of a worker process, or in this process when no worker can be started.

#include <string>
#include <vector>

#include "cli/batch.h"

namespace batch {

// The one-file command line of a worker.
std::vector<std::string> workerArguments(const BatchOptions& options, const std::string& file);

// The one-file mode of `options` on `file` in this process, as a worker runs it: its
// output on std::cout (--stats: added to the sums instead), its messages on std::cerr;
// its exit status.
int oneFile(const BatchOptions& options, const std::string& file);

}  // namespace batch
