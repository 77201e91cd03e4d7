#include "cli/load_log.h"

#include <iostream>

#include "replay/game_log.h"
#include "tiles/text.h"

bool loadLogOrSay(GameLog& log, const std::string& path) {
  const GameLog::LoadResult loaded = log.loadFile(path);
  if (loaded) return true;
  if (loaded.status == GameLog::LoadResult::Status::kUnreadable) std::cerr << "Open file error!\n";
  std::cerr << "mahjong-replay: " << text::printable(loaded.problem) << std::endl;
  return false;
}
