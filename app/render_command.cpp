#include "app/render_command.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/caption.h"
#include "app/picture_session.h"
#include "player/player.h"
#include "render/offscreen.h"
#include "render/output_file.h"
#include "render/texture_app.h"
#include "replay/subject.h"
#include "tiles/text.h"
#include "tiles/tiles.h"

namespace {

constexpr std::string_view kRenderUsage =
    "usage: mahjong-replay --render OUT.png|- [--hand N [--turn T] | --line L] [--size WxH]\n"
    "                      [--tiles DIR] [--keep-proportions] [--caption] [--cues] [--] LOG\n";

struct RenderOptions {
  std::string output;
  std::string log;
  std::optional<std::uint32_t> hand;  // counted from 1
  std::optional<std::uint32_t> turn;
  std::optional<std::uint64_t> line;  // a file line, 1-based
  int width = kDefaultRenderWidth;
  int height = kDefaultRenderHeight;
  bool sizeGiven = false;
  bool keepProportions = false;
  std::string tiles;  // a folder of other pictures, looked in first
  bool caption = false;
  bool cues = false;  // the cues the window shows by default
};

int badArguments(const std::string& message) {
  std::cerr << "mahjong-replay --render: " << message << "\n" << kRenderUsage;
  return 2;
}

int failure(const std::string& message) {
  std::cerr << "mahjong-replay --render: " << message << "\n";
  return 1;
}

// Fills `options` from argv[2..]; returns an empty string or what is wrong.
std::string parseArguments(int argc, char** argv, RenderOptions& options) {
  if (argc < 3) return "missing OUT.png and LOG";
  options.output = argv[2];
  if (options.output.empty() || (options.output[0] == '-' && options.output != "-")) {
    return "the first argument must be OUT.png (or - for standard output)";
  }
  std::optional<std::string> log;
  bool optionsEnded = false;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takesValue = !optionsEnded && (arg == "--hand" || arg == "--turn" || arg == "--line" || arg == "--size");
    if (takesValue) {
      if (i + 1 >= argc) return std::string(arg) + " needs a value";
      const std::string_view value = argv[++i];
      std::uint32_t number = 0;
      if (arg == "--hand") {
        if (options.hand) return "--hand given twice";
        if (!text::parseCount(value, number) || number < 1) return "--hand needs a hand number from 1, not '" + std::string(value) + "'";
        options.hand = number;
      } else if (arg == "--turn") {
        if (options.turn) return "--turn given twice";
        if (!text::parseCount(value, number)) return "--turn needs a turn number from 1, not '" + std::string(value) + "'";
        options.turn = number;
      } else if (arg == "--line") {
        std::uint64_t line = 0;
        if (options.line) return "--line given twice";
        if (!text::parseCount(value, line) || line < 1) return "--line needs a line number from 1, not '" + std::string(value) + "'";
        options.line = line;
      } else {
        if (options.sizeGiven) return "--size given twice";
        if (!parseSize(value, options.width, options.height)) {
          return "--size needs WxH with sides from 1 to " + std::to_string(OffscreenContext::kMaxSide) + ", not '" +
                 std::string(value) + "'";
        }
        options.sizeGiven = true;
      }
    } else if (!optionsEnded && arg == "--tiles") {
      if (!options.tiles.empty()) return "--tiles given twice";
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return "--tiles needs a folder";
      options.tiles = argv[++i];
    } else if (!optionsEnded && arg == "--keep-proportions") {
      if (options.keepProportions) return "--keep-proportions given twice";
      options.keepProportions = true;
    } else if (!optionsEnded && arg == "--cues") {
      if (options.cues) return "--cues given twice";
      options.cues = true;
    } else if (!optionsEnded && arg == "--caption") {
      if (options.caption) return "--caption given twice";
      options.caption = true;
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + std::string(arg);
    } else if (log) {
      return "more than one LOG given";
    } else {
      log = std::string(arg);
    }
  }
  if (options.line && (options.hand || options.turn)) return "--line cannot be given with --hand or --turn";
  if (!log) return "missing LOG";
  options.log = *log;
  return {};
}

}  // namespace

int renderCommand(int argc, char** argv) {
  RenderOptions options;
  if (const std::string problem = parseArguments(argc, argv, options); !problem.empty()) return badArguments(problem);

  // Where the picture goes, known before any work: the log is never written over (under
  // any name), and a file is only made or replaced under a picture's name.
  OutputTarget target;
  if (const std::string problem = resolveOutput(options.output, target); !problem.empty()) return failure(problem);
  if (isSameFile(target, options.log)) return badArguments("OUT.png is the log " + options.log);
  if (target.kind == OutputTarget::Kind::kReplace && !endsInExtension(options.output, ".png")) {
    return badArguments("OUT.png must end in .png, not '" + options.output + "'");
  }
  // A picture on standard output has it to itself: everything else goes to standard error.
  if (writesToStandardOutput(target)) TextureApp::reportMissingPicturesTo(stderr);

  // Another tileset: a folder that cannot be used is refused before any work.
  if (!options.tiles.empty()) {
    if (const std::string problem = TextureApp::useTileFolder(options.tiles); !problem.empty()) {
      std::cerr << "mahjong-replay --render: --tiles " << problem << "\n";
      return 2;
    }
  }
  // The pictures are decoded while the log loads and the context is made.
  TextureApp::preloadPictures();
  std::string error;
  // Made now, so that a folder that takes no new file is known before the work.
  std::unique_ptr<OutputFile> out = OutputFile::open(target, error);
  if (!out) return failure(error);

  // Indexed only as far as the position asks: the first step of a huge log paints at once.
  Subject& subject = Subject::getInstance(options.log, Subject::Indexing::kOnDemand);
  morvane::morvane = &subject;
  if (writesToStandardOutput(target)) subject.setSummaryStream(std::cerr);
  if (!subject.loadProblem().empty()) {
    std::cerr << "mahjong-replay: " << subject.loadProblem() << "\n";
    return 1;
  }
  if (subject.roundCount == 0) return failure(options.log + " holds no complete hand: there is no position to paint");
  const std::uint32_t hand = options.hand.value_or(1);
  if (!subject.ensureHand(hand - 1)) {
    return badArguments("--hand " + std::to_string(hand) + ": " + options.log + " has " +
                        std::to_string(subject.roundCount) + " hands");
  }

  // The hands to paint are read before the OpenGL context is made, so that the memory
  // each takes at its peak does not add up.
  if (!options.line) {
    subject.logs.lineCount(hand - 1, 0);
    if (hand > 1) subject.logs.lineCount(hand - 2, 0);
  }
  // Seats hold picture ids looked up as the replay goes: the context and the pictures
  // come before the first step.
  std::unique_ptr<OffscreenContext> offscreen = OffscreenContext::create(options.width, options.height, error);
  if (!offscreen) return failure(error);
  Player::initTexture();
  if (const std::string problem = missingPicturesProblem(); !problem.empty()) return failure(problem);
  std::unique_ptr<CaptionPainter> captionPainter;
  if (options.caption && !(captionPainter = CaptionPainter::create(error))) return failure(error);

  if (options.line) {
    if (!subject.goToLine(*options.line)) {
      return badArguments("--line " + std::to_string(*options.line) + ": line " + std::to_string(*options.line) +
                          " of " + options.log + " is in no hand");
    }
  } else if (!options.hand && !options.turn) {
    subject.run();
  } else {
    subject.setRound(hand - 1);
    if (options.turn) {
      // The turn box offers turns 1 to turnCount - 1.
      if (*options.turn < 1 || *options.turn >= subject.turnCount) {
        const std::string range = subject.turnCount > 1 ? "turns 1 to " + std::to_string(subject.turnCount - 1) : "no turns";
        return badArguments("--turn " + std::to_string(*options.turn) + ": hand " + std::to_string(hand) + " of " +
                            options.log + " has " + range);
      }
      subject.setTurn(*options.turn);
    }
  }

  if (!offscreen->makeCurrent()) return failure("cannot make the offscreen OpenGL context current");
  std::vector<std::uint8_t> pixels = paintFrame(*offscreen, options.keepProportions, options.cues);
  int height = options.height;
  if (captionPainter) captionPainter->addStrip(pixels, options.width, height, captionLines(captionFacts(subject)));
  if (!writePng(*out, options.width, height, pixels, error)) return failure(error);
  return 0;
}
