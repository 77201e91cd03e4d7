#pragma once
// --summary --follow: the summary of a log that is still being written. Each hand's
// summary lines are printed as its end line arrives; the log is watched for what is
// appended (inotify, and a look every second in case it misses something).
//
//   mahjong-replay --summary --follow [--idle SECONDS] [--utf8] [--] LOG
//
// Exit status 0 when nothing has been appended for --idle SECONDS (a last line without
// a line end is then taken as a line), or when a followed pipe's writer is gone; 130 or
// 143 at SIGINT or SIGTERM, after whole lines; 1 when LOG cannot be read, or is
// truncated, rewritten, replaced or deleted while followed (one message naming it);
// 2 for bad arguments.

struct LogArguments;

// A --summary command line that asks for --follow before its LOG, as readLogArguments
// read it.
int followCommand(const LogArguments& arguments);
