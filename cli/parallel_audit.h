#pragma once
// --audit of one large log in several processes: the log cut at hand boundaries
// (audit/ranges.h), a worker process replaying each range, and the parent taking their
// findings back in the order of the log, into a report byte for byte that of one process.

#include <string>

#include "audit/audit.h"

// The report of the log's audit in up to `jobs` processes, the first range in this one.
// One process (this one) audits a log that is one process's work: one job, not a
// regular file, fewer than two hands, anything the loader has to say about it, or no
// hand a range can start at (the log is read once); and, afresh, one whose workers could
// not be started or stopped before their end, or a file found changed on disk.
audit::Report auditInProcesses(const std::string& log, unsigned jobs);
