// Loads a log as the viewer does (every hand indexed) and exits, saying what memory the
// process owns at the end (RssAnon: not the file's pages, which the kernel can drop)
// and its peak resident size (VmHWM), both in kB.
//   load_probe LOG

#include <fstream>
#include <iostream>
#include <string>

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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: load_probe LOG\n";
    return 2;
  }
  Subject subject(argv[1], [](const std::string&) {});
  std::cout << subject.logs.totalLines() << " lines filed in " << subject.roundCount << " hands\n";
  std::cout << "rss_anon_kb " << statusKb("RssAnon") << "\n";
  std::cout << "peak_rss_kb " << statusKb("VmHWM") << "\n";
  return subject.loadProblem().empty() ? 0 : 1;
}
