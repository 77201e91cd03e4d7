#pragma once
// Loading a log for a text mode that reads it whole (--results, --stats, --review).

#include <string>

class GameLog;

// Loads the log at `path` into `log`. When it cannot be used, says so on standard error
// ("Open file error!" first when the file cannot be read at all, then "mahjong-replay:
// REASON") and returns false.
bool loadLogOrSay(GameLog& log, const std::string& path);
