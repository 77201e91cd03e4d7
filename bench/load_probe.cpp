// Loads a log as the viewer does and exits: its peak memory is the loader's footprint.

#include <iostream>

#include "replay/subject.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: load_probe LOG\n";
    return 2;
  }
  Subject subject(argv[1], [](const std::string&) {});
  std::cout << subject.logs.totalLines() << " lines filed in " << subject.roundCount << " hands\n";
  return 0;
}
