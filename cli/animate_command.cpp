/*
 * Turns one hand of a log into an animated GIF by replaying it twice through the same offscreen
 * painting. The session reads the shared options, opens the output, loads the log and opens the
 * offscreen surface, in that order, and a status from one of these steps ends the command at once.
 * The turn bounds are checked against the loaded hand before anything is painted. The first replay
 * gathers colours and the second writes frames with the palette made from them, so both must run
 * over the same range. The output is committed only after the writer has finished.
 */
#include "cli/animate_command.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/caption.h"
#include "cli/picture_session.h"
#include "gl/gif_writer.h"
#include "gl/output_file.h"
#include "replay/subject.h"
#include "tiles/text.h"

namespace {

constexpr std::string_view kAnimateUsage =
    "usage: mahjong-replay --animate OUT.gif|- --hand N [--from T] [--to T] [--delay MS]\n"
    "                      [--size WxH] [--tiles DIR] [--keep-proportions] [--caption] [--cues]\n"
    "                      [--] LOG\n";

// The options of --animate alone, beside the shared ones.
struct AnimateOptions {
  std::optional<std::uint32_t> hand;  // counted from 1
  std::optional<std::uint32_t> from;
  std::optional<std::uint32_t> to;
  std::optional<std::uint32_t> delay;  // ms
};

// Takes --hand, --from, --to and --delay with its value; returns an empty string or what
// is wrong.
std::string takeValue(std::string_view option, std::string_view value, AnimateOptions& options) {
  // The last arm takes whatever the others do not name, so a further option in the list given to
  // parseArguments needs its own arm here, or its value would land in delay.
  std::optional<std::uint32_t>& slot = option == "--hand" ? options.hand
                                       : option == "--from" ? options.from
                                       : option == "--to"   ? options.to
                                                            : options.delay;
  // A slot is filled only once its value has passed, so a filled one means a repeat, even with the
  // same value.
  if (slot) return std::string(option) + " given twice";
  std::uint32_t number = 0;
  const bool read = text::parseCount(value, number);
  if (option == "--delay") {
    if (!read || number < kMinFrameDelayMs || number > kMaxFrameDelayMs) {
      return "--delay needs milliseconds from " + std::to_string(kMinFrameDelayMs) + " to " +
             std::to_string(kMaxFrameDelayMs) + ", not '" + text::printable(value) + "'";
    }
  } else if (!read || number < 1) {
    // Refusing 0 here keeps hand - 1 from wrapping round in animateCommand.
    return std::string(option) + " needs a " + (option == "--hand" ? "hand" : "turn") + " number from 1, not '" +
           text::printable(value) + "'";
  }
  slot = number;
  return {};
}

// What the options say together, once all are read.
std::string check(const AnimateOptions& options) {
  if (!options.hand) return "--hand N is needed: the hand to animate";
  // Equal bounds pass: --from 3 --to 3 asks for a single turn.
  if (options.from && options.to && *options.from > *options.to) {
    return "--from " + std::to_string(*options.from) + " is after --to " + std::to_string(*options.to);
  }
  return {};
}

// Milliseconds to the GIF's hundredths of a second, to the nearest.
int centiseconds(std::uint32_t ms) { return static_cast<int>((ms + 5) / 10); }

}  // namespace

int animateCommand(int argc, char** argv) {
  PictureSession session({"--animate", kAnimateUsage, "OUT.gif", ".gif"});
  AnimateOptions options;
  const std::string problem = session.parseArguments(
      argc, argv, {"--hand", "--from", "--to", "--delay"},
      [&](std::string_view option, std::string_view value) { return takeValue(option, value, options); },
      [&] { return check(options); });
  if (!problem.empty()) return session.badArguments(problem);
  const PictureOptions& picture = session.options;
  if (const std::optional<int> status = session.openOutput()) return *status;
  if (const std::optional<int> status = session.loadLog(false, "nothing to animate")) return *status;
  Subject& subject = *session.subject;

  const std::uint32_t hand = *options.hand;
  if (hand > subject.roundCount) {
    return session.badArguments("--hand " + std::to_string(hand) + ": " + picture.log + " has " +
                                std::to_string(subject.roundCount) + " hands");
  }
  // The turn box offers turns 1 to the hand's turn groups less one.
  const std::uint32_t turns = subject.logs.turnGroupCount(hand - 1);
  // With 13 turn groups, 12 passes and 13 is refused with "turns 1 to 12". With one group or none,
  // each given turn is refused, as takeValue lets through nothing below 1.
  for (const auto& [name, turn] : {std::pair{"--from", options.from}, std::pair{"--to", options.to}}) {
    if (turn && *turn >= turns) {
      const std::string range = turns > 1 ? "turns 1 to " + std::to_string(turns - 1) : "no turns";
      return session.badArguments(std::string(name) + " " + std::to_string(*turn) + ": hand " + std::to_string(hand) +
                                  " of " + picture.log + " has " + range);
    }
  }
  if (const std::optional<int> status = session.openOffscreen()) return *status;

  // A bound left out becomes the end of the type's range, so it excludes no turn.
  const std::uint32_t from = options.from.value_or(0);
  const std::uint32_t to = options.to.value_or(UINT32_MAX);
  const auto frame = [&] {
    int height = 0;
    return session.picture(height);
  };
  // The palette is made for all the frames: the hand is replayed once to count their
  // colours, then again to write them. Neither prints the hand's summary: the GIF is
  // the output.
  gif::Histogram histogram;
  subject.setSummaryStream(discardedOutput());
  const std::uint32_t frames = replayHand(subject, hand - 1, from, to, [&] {
    histogram.add(frame());
    return true;
  });
  // Stops before a writer is opened with a palette made from no colours. With --from 5 alone the
  // message reads "turns 5 to its end".
  if (frames == 0) {
    std::string where = "hand " + std::to_string(hand);
    if (options.from || options.to) {
      where += ", turns " + std::to_string(options.from.value_or(1)) + " to " +
               (options.to ? std::to_string(*options.to) : std::string("its end"));
    }
    return session.badArguments(where + " of " + picture.log + " has no step to show");
  }
  // The writer needs the full frame height up front, so the caption strip is added when there is
  // one.
  const int height = picture.height + (session.captionPainter ? CaptionPainter::stripHeight(picture.width) : 0);
  std::string error;
  std::unique_ptr<gif::Writer> writer =
      gif::Writer::open(session.out->stream(), picture.width, height, histogram.palette(), error,
                        picture.output == "-" ? std::string("standard output") : picture.output);
  if (!writer) return session.failure(error);
  const std::uint32_t delay = options.delay.value_or(kDefaultFrameDelayMs);
  bool failed = false;
  replayHand(subject, hand - 1, from, to, [&] {
    // Returning false ends the replay at the first frame that fails, while error still holds its
    // reason.
    failed = !writer->addFrame(frame(), centiseconds(delay), error);
    return !failed;
  });
  if (failed) return session.failure(error);
  // By default the last frame gets 1000 + 2000 ms, which is 300 hundredths.
  if (!writer->finish(centiseconds(delay + kLastFrameHoldMs), error)) return session.failure(error);
  if (!session.out->commit(error)) return session.failure(error);
  return 0;
}
