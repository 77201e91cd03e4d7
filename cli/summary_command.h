#pragma once
// --summary and --script: a log replayed from its start, its summary lines written, or
// the commands read from standard input run on it.
//
//   mahjong-replay --summary [--utf8] [--jobs N] [--] LOG|DIR...   (--follow: follow_command.h)
//   mahjong-replay --script [--utf8] [--] LOG < COMMANDS

// The modes' command lines (argv[1] the mode); their exit status, 2 for bad arguments.
int summaryCommand(int argc, char** argv);
int scriptCommand(int argc, char** argv);
