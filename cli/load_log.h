#pragma once
// Loading a log for a text mode: whole (--results, --stats, --review), or as the replay
// reads it (--summary, --script, follow mode).

#include <memory>
#include <string>

#include "replay/subject.h"

class GameLog;

// Loads the log at `path` into `log`. When it cannot be used, says so on standard error
// ("Open file error!" first when the file cannot be read at all, then "mahjong-replay:
// REASON") and returns false.
bool loadLogOrSay(GameLog& log, const std::string& path);

// The replay of the log at `path`, indexed as `indexing` says. Nothing when it cannot be
// used, with the reason on standard error ("Open file error!" is the loader's own line
// before it).
// A file that is no log (a text, a table of other data) may still be cut into "hands" at
// words it happens to hold: it has nothing to list. Loads the log at `path` into `log`
// as loadLogOrSay does; when it holds no hand, lets it go and says "FILE holds no hand:
// there NOTHING (--check: FIRST FINDING)" on standard error. False when it cannot be used.
bool loadHandsOrSay(GameLog& log, const std::string& path, const char* nothing);

std::unique_ptr<Subject> loadReplayOrSay(const std::string& path, Subject::Indexing indexing);
