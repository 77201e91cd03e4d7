// Loads a log as the viewer does (every hand indexed) and exits, saying what memory the
// process owns at the end (RssAnon: not the file's pages, which the kernel can drop)
// and its peak resident size (VmHWM), both in kB. With --follow-check, follows it instead
// and says what the follow mode's look for a rewrite anywhere in it costs, in seconds
// (the best of three).
//   load_probe [--follow-check] LOG

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "replay/subject.h"

namespace {

// A "Name:   N kB" line of /proc/self/status; -1 when there is none.
long statusKb(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

}  // namespace

int followCheck(const char* path) {
  Subject subject(path, [](const std::string&) {}, {}, Subject::Indexing::kFollow);
  subject.indexAll();
  const GameLog::FileState state = subject.logs.fileState();
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (subject.logs.checkFile(state, true) != GameLog::Change::kUnchanged) {
      std::cerr << "load_probe: the log changed while it was measured\n";
      return 1;
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::cout << state.end << " bytes looked at\nrewrite_check_s " << best << "\n";
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--follow-check") return followCheck(argv[2]);
  if (argc != 2) {
    std::cerr << "usage: load_probe [--follow-check] LOG\n";
    return 2;
  }
  Subject subject(argv[1], [](const std::string&) {});
  std::cout << subject.logs.totalLines() << " lines filed in " << subject.roundCount << " hands\n";
  std::cout << "rss_anon_kb " << statusKb("RssAnon") << "\n";
  std::cout << "peak_rss_kb " << statusKb("VmHWM") << "\n";
  return subject.loadProblem().empty() ? 0 : 1;
}
