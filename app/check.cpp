#include "app/check.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

#include "replay/game_log.h"
#include "replay/subject.h"

namespace {

struct Finding {
  std::uint64_t line;
  std::string text;
};

}  // namespace

int runCheck(const std::string& path, std::ostream& out) {
  std::vector<Finding> findings;
  // The loader's own findings, the lines the log format itself drops included.
  GameLog probe;
  const bool readable = probe.loadFile(path, [&](const GameLog::Finding& f) {
    findings.push_back({f.line, path + ":" + std::to_string(f.line) + ": " + f.message});
  });
  if (!readable) {
    out << path << ": cannot open the log" << std::endl;
    return 1;
  }
  probe = GameLog();

  // Then a replay to the end, drawing nothing, with every message kept.
  // Its load repeats what the probe has heard already: only messages from the replay count.
  Subject* replay = nullptr;
  Subject subject(path, [&](const std::string& message) {
    if (replay) findings.push_back({replay->lastLineNumber(), message});
  });
  replay = &subject;
  subject.setCheckTileCodes(true);
  std::ostringstream summaries;
  subject.setSummaryStream(summaries);
  while (subject.run()) {
    summaries.str({});
  }
  if (subject.roundCount == 0) findings.push_back({0, path + ": the log holds no complete hand; nothing to replay"});

  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  // A hand replayed twice cannot happen here, but a record read again after a hand's
  // set-up can (the first line of a later turn group): say each thing once.
  std::set<std::string> seen;
  std::size_t count = 0;
  for (const Finding& f : findings) {
    if (!seen.insert(f.text).second) continue;
    out << f.text << '\n';
    ++count;
  }
  if (count == 0) {
    out << path << ": no problems found" << std::endl;
    return 0;
  }
  out << path << ": " << count << (count == 1 ? " problem" : " problems") << std::endl;
  return 1;
}
