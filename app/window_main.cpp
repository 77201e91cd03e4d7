// Until the window lands: the start-up prompt, then the replay's summary.

#include <iostream>

#include "app/headless.h"
#include "app/window.h"
#include "replay/subject.h"

int runWindow(int, char**, const std::optional<std::string>& log) {
  std::string fileName;
  if (log) {
    fileName = *log;
  } else {
    std::cout << "Enter file name: " << std::flush;
    if (!(std::cin >> fileName)) fileName = "test2.csv";
  }
  Subject& subject = Subject::getInstance(fileName);
  morvane::morvane = &subject;
  runSummary(subject);
  return 0;
}
