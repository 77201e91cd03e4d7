// The desktop side of the browser tests: the engine built natively replays a log by
// the commands on standard input and prints each frame as the page's module does, so
// that the page's frames can be compared with it text for text.
//   page_frames LOG      commands: start | move M | hand H T | line L | frame | results
// Each command prints one line: the frame's JSON, "ok"/"no" for a jump, or the results.

#include <iostream>
#include <string>

#include "replay/subject.h"
#include "web/page_engine.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: page_frames LOG\n";
    return 2;
  }
  Subject subject(argv[1]);
  static std::ostream nowhere(nullptr);
  subject.setSummaryStream(nowhere);
  if (!subject.loadProblem().empty()) {
    std::cerr << subject.loadProblem() << "\n";
    return 1;
  }
  std::string command;
  while (std::cin >> command) {
    if (command == "start") {
      web::move(subject, web::Move::kStep);
      std::cout << "ok\n";
    } else if (command == "move") {
      int m = 0;
      std::cin >> m;
      std::cout << (web::move(subject, static_cast<web::Move>(m)) ? "ok" : "end") << "\n";
    } else if (command == "hand") {
      std::uint32_t hand = 0, turn = 0;
      std::cin >> hand >> turn;
      std::cout << (web::goToHandTurn(subject, hand, turn) ? "ok" : "no") << "\n";
    } else if (command == "line") {
      std::uint64_t line = 0;
      std::cin >> line;
      std::cout << (web::goToLine(subject, line) ? "ok" : "no") << "\n";
    } else if (command == "frame") {
      std::cout << web::frameJson(subject) << "\n";
    } else if (command == "results") {
      std::cout << web::resultsJson(subject) << "\n";
    } else {
      std::cerr << "page_frames: unknown command " << command << "\n";
      return 2;
    }
    std::cout.flush();
  }
  return 0;
}
