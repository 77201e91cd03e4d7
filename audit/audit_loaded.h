#pragma once
// One process's audit of a log it has loaded, the loader's findings already in `out`: a
// log that could not be used says why; else the turn-order findings, the replay's, and
// the report.

#include <atomic>

#include "audit/audit.h"
#include "audit/findings.h"
#include "replay/game_log.h"

namespace audit {

// Where the loader's findings go as the log is loaded: into `out`.
GameLog::FindingSink loaderSink(Collected& out);

Report auditLoaded(GameLog& log, const GameLog::LoadResult& result, Collected& out,
                   const std::atomic<bool>* stop = nullptr);

}  // namespace audit
