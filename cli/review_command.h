#pragma once
// The --review mode: every discard of a log scored against the best discard the hand
// allowed (shanten, then accepted tiles), as text, JSON or tab-separated rows, in UTF-8.
//
//   mahjong-replay --review [--seat S] [--format text|json|tsv] [--] LOG|DIR...

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "review/decisions.h"

class GameLog;
class Subject;

// One decision as the JSON object --review --format json writes.
std::string reviewJson(const review::Decision& d);
// "FILE:LINE: pS discarded X (shanten a, b tiles); best Y Z (shanten c, d tiles)".
std::string lossLine(std::string_view file, const review::Decision& d);

// The header row of --review --format tsv.
inline constexpr std::string_view kReviewTsvHeader =
    "hand\tturn\tline\tseat\tready\thand_tiles\tmelds\tdiscard\tshanten\tdiscard_shanten\tdiscard_accepted"
    "\tbest\tbest_accepted\tloss\tshanten_lost\taccepted_lost\tunreadable\n";

// Reviews one log onto standard output in `format` ("text", "json" or "tsv"), `seat`'s
// decisions only unless it is -1, in `threads` threads; its exit status.
int reviewOfLog(const std::string& log, int seat, std::string_view format, unsigned threads);

// argv[1] is "--review". Returns the exit status: 0, 2 for bad arguments, 1 when a log
// cannot be used.
int reviewCommand(int argc, char** argv);
