/*
 * Replays a log to its end with a Subject and gathers what the loader and the replay say into one
 * report, then picks from such a report the line that best says what is wrong. Loader findings get
 * their "path:line: " prefix here, and firstFinding looks for that form.
 */
#include "audit/check_findings.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>

#include "audit/findings.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "tiles/text.h"

namespace audit {

Report checkReport(const std::string& path, const std::string* bytes, std::size_t limit) {
  const std::string shownPath = text::printable(path);
  Collected findings(limit, false);
  const auto loaderFinding = [&](const GameLog::Finding& f) {
    findings.add(f.line, 0, false, shownPath + ":" + std::to_string(f.line) + ": " + text::printable(f.message));
  };
  // Stays null until the subject is built, since the sink asks it for the line number; a message
  // told during construction is dropped.
  Subject* replay = nullptr;
  const Subject::MessageSink messages = [&](const std::string& message) {
    if (replay) findings.add(replay->lastLineNumber(), 0, false, std::string(message));
  };
  std::optional<Subject> subject;
  if (bytes) {
    // A replay of bytes tells no loader findings: the loader reads them once for those.
    GameLog log;
    log.load(*bytes, loaderFinding, path);
    subject.emplace(path, *bytes, messages);
  } else {
    subject.emplace(path, messages, loaderFinding);
  }
  replay = &*subject;
  switch (subject->loadStatus()) {
    case GameLog::LoadResult::Status::kLoaded:
      break;
    case GameLog::LoadResult::Status::kWrongEncoding:
    case GameLog::LoadResult::Status::kUnreadable: {
      Report unusable;
      unusable.status = subject->loadStatus() == GameLog::LoadResult::Status::kWrongEncoding
                            ? Report::Status::kWrongEncoding
                            : Report::Status::kUnreadable;
      // The report is made afresh, so loader findings gathered before the failure are not in it.
      unusable.findings.push_back({0, UINT32_MAX, subject->loadProblem()});
      return unusable;
    }
  }
  // Set before the first run(), so that the codes are checked from the first record on.
  subject->setCheckTileCodes(true);
  // The summary lines are not kept: one step can write millions of them (a chain of tai
  // records). A stream without a buffer writes nothing.
  std::ostream summaries(nullptr);
  subject->setSummaryStream(summaries);
  while (subject->run()) {
  }
  if (subject->roundCount == 0) {
    findings.add(0, 0, false, shownPath + ": the log holds no complete hand; nothing to replay");
  }
  return findings.take();
}

std::string firstFinding(const Report& report, const std::string& path) {
  if (report.status == Report::Status::kUnreadable) return {};
  const std::string prefix = text::printable(path) + ":";
  for (const Finding& f : report.findings) {
    const std::string& line = f.message;
    // The digit tells a numbered line from one about the whole file: with the path game.log,
    // "game.log:12: ..." matches, while "game.log: the log holds ..." has a space after the colon
    // and is passed over. The cast is needed because isdigit is undefined for negative char
    // values.
    if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() &&
        std::isdigit(static_cast<unsigned char>(line[prefix.size()])) != 0) {
      return line;
    }
  }
  if (!report.findings.empty()) return report.findings.front().message;
  return text::printable(path) + ": no problems found";
}

std::string firstCheckFinding(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file is read too. The type is checked
  // before opening, as opening a pipe could block.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return firstFinding(checkReport(path), path);
}

}  // namespace audit
