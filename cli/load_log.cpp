/*
 * Loads a log for the text modes and puts the reason on standard error when it cannot be used, so
 * that a caller only has to stop. loadHandsOrSay adds a test for hands to loadLogOrSay;
 * loadReplayOrSay leaves the loading to Subject.
 */
#include "cli/load_log.h"

#include <iostream>

#include "audit/check_findings.h"
#include "replay/game_log.h"
#include "replay/hand_setup.h"
#include "tiles/text.h"

bool loadLogOrSay(GameLog& log, const std::string& path) {
  const GameLog::LoadResult loaded = log.loadFile(path);
  if (loaded) return true;
  if (loaded.status == GameLog::LoadResult::Status::kUnreadable) std::cerr << "Open file error!\n";
  std::cerr << "mahjong-replay: " << text::printable(loaded.problem) << std::endl;
  return false;
}

// `nothing` completes the sentence after "there". When no hand is found, `log` comes back empty.
bool loadHandsOrSay(GameLog& log, const std::string& path, const char* nothing) {
  if (!loadLogOrSay(log, path)) return false;
  if (holdsAHand(log)) return true;
  log = GameLog();  // its index let go before the check reads the file again
  const std::string first = audit::firstCheckFinding(path);
  std::cerr << "mahjong-replay: " << text::printable(path) << " holds no hand: there " << nothing
            << (first.empty() ? std::string() : " (--check: " + first + ")") << std::endl;
  return false;
}

std::unique_ptr<Subject> loadReplayOrSay(const std::string& path, Subject::Indexing indexing) {
  auto subject = std::make_unique<Subject>(path, Subject::MessageSink{}, GameLog::FindingSink{}, indexing);
  // The Subject exists even when its loading failed; an empty loadProblem is the sign of success.
  if (subject->loadProblem().empty()) return subject;
  std::cerr << "mahjong-replay: " << subject->loadProblem() << std::endl;
  return nullptr;
}
