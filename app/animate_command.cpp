/*
 * Writes one hand of a log as an animated GIF, to a file or standard output. The arguments are
 * parsed first, then the output is resolved and opened, the log loaded, and the hand and turn
 * range checked against it. The hand is then replayed twice through the same drawing code: the
 * first pass gathers colours for a shared palette, the second writes the frames. The output is
 * committed only after the last frame is finished, and each earlier problem returns a non-zero
 * exit code with a message on standard error.
 */
#include "app/animate_command.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/caption.h"
#include "app/picture_session.h"
#include "app/render_command.h"
#include "player/player.h"
#include "render/gif_writer.h"
#include "render/offscreen.h"
#include "render/output_file.h"
#include "render/texture_app.h"
#include "replay/subject.h"
#include "tiles/text.h"

namespace {

constexpr std::string_view kAnimateUsage =
    "usage: mahjong-replay --animate OUT.gif|- --hand N [--from T] [--to T] [--delay MS]\n"
    "                      [--size WxH] [--tiles DIR] [--keep-proportions] [--caption] [--cues]\n"
    "                      [--] LOG\n";

struct AnimateOptions {
  std::string output;
  std::string log;
  std::optional<std::uint32_t> hand;  // counted from 1
  std::optional<std::uint32_t> from;
  std::optional<std::uint32_t> to;
  std::optional<std::uint32_t> delay;  // ms
  int width = kDefaultRenderWidth;
  int height = kDefaultRenderHeight;
  bool sizeGiven = false;
  bool keepProportions = false;
  bool caption = false;
  bool cues = false;   // the cues the window shows by default
  std::string tiles;   // a folder of other pictures, looked in first
};

// Exit code 2 with the usage text is for a command line that has to change; failure() below gives
// 1 for work that could not be done.
int badArguments(const std::string& message) {
  std::cerr << "mahjong-replay --animate: " << message << "\n" << kAnimateUsage;
  return 2;
}

int failure(const std::string& message) {
  std::cerr << "mahjong-replay --animate: " << message << "\n";
  return 1;
}

// Returns the problem as text, or an empty string when `options` is complete. What needs the log,
// such as the highest hand number, is checked later by animateCommand.
std::string parseArguments(int argc, char** argv, AnimateOptions& options) {
  if (argc < 3) return "missing OUT.gif and LOG";
  options.output = argv[2];
  if (options.output.empty() || (options.output[0] == '-' && options.output != "-")) {
    return "the first argument must be OUT.gif (or - for standard output)";
  }
  std::optional<std::string> log;
  // Set by "--": whatever follows is taken as LOG, even when it starts with a dash.
  bool optionsEnded = false;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takesValue = !optionsEnded && (arg == "--hand" || arg == "--from" || arg == "--to" ||
                                              arg == "--delay" || arg == "--size");
    if (takesValue) {
      if (i + 1 >= argc) return std::string(arg) + " needs a value";
      // The printable copy is for messages only; the parsers below read the raw argv[i], which
      // after this step is the value while `arg` still names the option.
      const std::string value = text::printable(argv[++i]);
      std::uint32_t number = 0;
      if (arg == "--size") {
        if (options.sizeGiven) return "--size given twice";
        if (!parseSize(argv[i], options.width, options.height)) {
          return "--size needs WxH with sides from 1 to " + std::to_string(OffscreenContext::kMaxSide) + ", not '" +
                 value + "'";
        }
        options.sizeGiven = true;
        continue;
      }
      // The four number options share one path. The slot is filled only after its checks, so an
      // engaged slot means the option was given before.
      std::optional<std::uint32_t>& slot =
          arg == "--hand" ? options.hand : arg == "--from" ? options.from : arg == "--to" ? options.to : options.delay;
      if (slot) return std::string(arg) + " given twice";
      const bool read = text::parseCount(argv[i], number);
      if (arg == "--delay") {
        if (!read || number < kMinFrameDelayMs || number > kMaxFrameDelayMs) {
          return "--delay needs milliseconds from " + std::to_string(kMinFrameDelayMs) + " to " +
                 std::to_string(kMaxFrameDelayMs) + ", not '" + value + "'";
        }
      } else if (!read || number < 1) {
        return std::string(arg) + " needs a " + (arg == "--hand" ? "hand" : "turn") + " number from 1, not '" + value +
               "'";
      }
      slot = number;
    } else if (!optionsEnded && arg == "--tiles") {
      if (!options.tiles.empty()) return "--tiles given twice";
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return "--tiles needs a folder";
      options.tiles = argv[++i];
    } else if (!optionsEnded && (arg == "--keep-proportions" || arg == "--caption" || arg == "--cues")) {
      bool& flag = arg == "--caption" ? options.caption : arg == "--cues" ? options.cues : options.keepProportions;
      if (flag) return std::string(arg) + " given twice";
      flag = true;
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here, because the test asks for more than one character; it is
      // taken as LOG.
      return "unknown option " + text::printable(arg);
    } else if (log) {
      return "more than one LOG given";
    } else {
      log = std::string(arg);
    }
  }
  if (!options.hand) return "--hand N is needed: the hand to animate";
  // Equal values pass: --from 3 --to 3 asks for one turn.
  if (options.from && options.to && *options.from > *options.to) {
    return "--from " + std::to_string(*options.from) + " is after --to " + std::to_string(*options.to);
  }
  if (!log) return "missing LOG";
  options.log = *log;
  return {};
}

// Milliseconds to the GIF's hundredths of a second, to the nearest.
int centiseconds(std::uint32_t ms) { return static_cast<int>((ms + 5) / 10); }

}  // namespace

int animateCommand(int argc, char** argv) {
  AnimateOptions options;
  if (const std::string problem = parseArguments(argc, argv, options); !problem.empty()) return badArguments(problem);

  OutputTarget target;
  if (const std::string problem = resolveOutput(options.output, target); !problem.empty()) return failure(problem);
  // This has to come before OutputFile::open, so that the log is never opened as the output.
  if (isSameFile(target, options.log)) return badArguments("OUT.gif is the log " + options.log);
  // The ending is asked only of a kReplace target; other kinds, standard output among them, may
  // have any name.
  if (target.kind == OutputTarget::Kind::kReplace && !endsInExtension(options.output, ".gif")) {
    return badArguments("OUT.gif must end in .gif, not '" + options.output + "'");
  }
  if (writesToStandardOutput(target)) TextureApp::reportMissingPicturesTo(stderr);

  // Another tileset: a folder that cannot be used is refused before any work.
  if (!options.tiles.empty()) {
    if (const std::string problem = TextureApp::useTileFolder(options.tiles); !problem.empty()) {
      std::cerr << "mahjong-replay --animate: --tiles " << problem << "\n";
      return 2;
    }
  }
  TextureApp::preloadPictures();
  std::string error;
  std::unique_ptr<OutputFile> out = OutputFile::open(target, error);
  if (!out) return failure(error);

  Subject& subject = Subject::getInstance(options.log);
  morvane::morvane = &subject;
  // The GIF's bytes go to standard output here, so text mixed into them would spoil the picture.
  if (writesToStandardOutput(target)) subject.setSummaryStream(std::cerr);
  if (!subject.loadProblem().empty()) {
    std::cerr << "mahjong-replay: " << subject.loadProblem() << "\n";
    return 1;
  }
  // Tested before the range check below, which would otherwise blame --hand for an empty log.
  if (subject.roundCount == 0) return failure(options.log + " holds no complete hand: there is nothing to animate");
  const std::uint32_t hand = *options.hand;
  // `hand` counts from 1 as typed, while the calls on the log and the replay take hand - 1.
  if (hand > subject.roundCount) {
    return badArguments("--hand " + std::to_string(hand) + ": " + options.log + " has " +
                        std::to_string(subject.roundCount) + " hands");
  }
  // The turn box offers turns 1 to the hand's turn groups less one.
  const std::uint32_t turns = subject.logs.turnGroupCount(hand - 1);
  // With 12 turn groups, turns 1 to 11 pass and 12 is refused; an option not given is skipped.
  for (const auto& [name, turn] : {std::pair{"--from", options.from}, std::pair{"--to", options.to}}) {
    if (turn && *turn >= turns) {
      const std::string range = turns > 1 ? "turns 1 to " + std::to_string(turns - 1) : "no turns";
      return badArguments(std::string(name) + " " + std::to_string(*turn) + ": hand " + std::to_string(hand) + " of " +
                          options.log + " has " + range);
    }
  }

  std::unique_ptr<OffscreenContext> offscreen = OffscreenContext::create(options.width, options.height, error);
  if (!offscreen) return failure(error);
  // Textures are loaded once the offscreen context exists, and missing pictures are asked about
  // only after that.
  Player::initTexture();
  if (const std::string problem = missingPicturesProblem(); !problem.empty()) return failure(problem);
  std::unique_ptr<CaptionPainter> captionPainter;
  if (options.caption && !(captionPainter = CaptionPainter::create(error))) return failure(error);

  // The default 0 takes in turn group 0, which --from cannot name since it starts at 1; the
  // default end lies beyond any real turn.
  const std::uint32_t from = options.from.value_or(0);
  const std::uint32_t to = options.to.value_or(UINT32_MAX);
  // Paints a step and drops the pixels; `frame` below is the one that hands them on.
  const auto draw = [&] { paintFrame(*offscreen, options.keepProportions, options.cues); };
  const auto frame = [&] {
    std::vector<std::uint8_t> pixels = paintFrame(*offscreen, options.keepProportions, options.cues);
    // A local copy, so each frame starts again from the picture's own height, without the caption
    // strip.
    int height = options.height;
    if (captionPainter) captionPainter->addStrip(pixels, options.width, height, captionLines(captionFacts(subject)));
    return pixels;
  };
  // The palette is made for all the frames: the hand is replayed once to count their
  // colours (printing nothing), then again to write them.
  gif::Histogram histogram;
  // Silencing this pass keeps the hand's summary from appearing twice; the stream is set again
  // before the second pass.
  subject.setSummaryStream(discardedOutput());
  const std::uint32_t frames = replayHand(subject, hand - 1, from, to, draw, [&] {
    histogram.add(frame());
    return true;
  });
  subject.setSummaryStream(writesToStandardOutput(target) ? std::cerr : std::cout);
  // The turn numbers can be valid and still hold no step, and then there are no colours to build a
  // palette from.
  if (frames == 0) {
    std::string where = "hand " + std::to_string(hand);
    if (options.from || options.to) {
      where += ", turns " + std::to_string(options.from.value_or(1)) + " to " +
               (options.to ? std::to_string(*options.to) : std::string("its end"));
    }
    return badArguments(where + " of " + options.log + " has no step to show");
  }
  // The writer needs the height of picture and strip together, matching the pixels that `frame`
  // returns.
  const int height = options.height + (captionPainter ? CaptionPainter::stripHeight(options.width) : 0);
  std::unique_ptr<gif::Writer> writer =
      gif::Writer::open(out->stream(), options.width, height, histogram.palette(), error);
  if (!writer) return failure(error);
  const std::uint32_t delay = options.delay.value_or(kDefaultFrameDelayMs);
  bool failed = false;
  // This pass must draw just what the first one did, since the palette holds the colours counted
  // there. It therefore uses the same hand, range and callbacks.
  replayHand(subject, hand - 1, from, to, draw, [&] {
    // Returning false stops the replay at the first frame that fails. `failed` carries that out of
    // the callback, because the frame count returned here is not read.
    failed = !writer->addFrame(frame(), centiseconds(delay), error);
    return !failed;
  });
  if (failed) return failure(error);
  // The hold is added in milliseconds before rounding, so the sum is rounded once.
  if (!writer->finish(centiseconds(delay + kLastFrameHoldMs), error)) return failure(error);
  // Each return above leaves the output uncommitted.
  if (!out->commit(error)) return failure(error);
  return 0;
}
