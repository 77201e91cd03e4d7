/*
 * Turns a log on disk or in memory into a report: the loader tells its findings to a collector as
 * it reads, then auditLoaded adds the replay's to the same collector and returns what it kept.
 */
#include "audit/audit.h"

#include <cstddef>
#include <string>
#include <vector>

#include "audit/audit_loaded.h"
#include "audit/findings.h"
#include "replay/game_log.h"

namespace audit {

Report auditFileReport(const std::string& path, std::size_t limit, const std::atomic<bool>* stop) {
  Collected out(limit);
  GameLog log;
  const GameLog::LoadResult result = log.loadFile(path, loaderSink(out));
  return auditLoaded(log, result, out, stop);
}

Report auditBytesReport(std::string_view bytes, const std::string& name, std::size_t limit) {
  Collected out(limit);
  GameLog log;
  const GameLog::LoadResult result = log.load(bytes, loaderSink(out), name);
  return auditLoaded(log, result, out);
}

std::vector<Finding> auditFile(const std::string& path) { return auditFileReport(path).findings; }

std::vector<Finding> auditBytes(std::string_view bytes, const std::string& name) {
  return auditBytesReport(bytes, name).findings;
}

}  // namespace audit
