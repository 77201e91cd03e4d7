#include "cli/mode_arguments.h"

#include <iostream>

#include "cli/parallel_plan.h"
#include "cli/usage_text.h"  // kUsage, made from packaging/usage.txt

int usageError(const std::string& message) {
  std::cerr << "mahjong-replay: " << message << "\n" << kUsage;
  return 2;
}

std::optional<std::string> onlyLog(int argc, char** argv, int at, std::string_view mode, std::string& problem) {
  int i = at;
  if (i < argc && std::string_view(argv[i]) == "--") ++i;
  if (i >= argc) {
    problem = std::string(mode) + " needs a LOG";
    return std::nullopt;
  }
  const std::string_view log = argv[i];
  if (i == at && log.size() > 1 && log[0] == '-') {
    problem = std::string(mode) + " takes one LOG, not the option " + std::string(log) +
              " (put -- before a LOG whose name starts with -)";
    return std::nullopt;
  }
  if (i + 1 < argc) {
    problem = std::string(mode) + " needs exactly one LOG";
    return std::nullopt;
  }
  return std::string(log);
}

bool jobsOption(int argc, char** argv, int& at, std::optional<unsigned>& jobs, std::string& problem) {
  if (jobs || at >= argc || std::string_view(argv[at]) != "--jobs") return false;
  unsigned n = 0;
  if (at + 1 >= argc || !parallel::parseJobs(argv[at + 1], n)) {
    problem = "--jobs takes a number of processes from 1 to " + std::to_string(parallel::kMaxJobs);
    return false;
  }
  jobs = n;
  at += 2;
  return true;
}
