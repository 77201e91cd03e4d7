#include "cli/render_command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/picture_session.h"
#include "gl/offscreen.h"
#include "gl/output_file.h"
#include "replay/subject.h"
#include "tiles/text.h"

namespace {

constexpr std::string_view kRenderUsage =
    "usage: mahjong-replay --render OUT.png|- [--hand N [--turn T] | --line L] [--size WxH]\n"
    "                      [--tiles DIR] [--keep-proportions] [--caption] [--cues] [--] LOG\n";

// The options of --render alone, beside the shared ones.
struct RenderOptions {
  std::optional<std::uint32_t> hand;  // counted from 1
  std::optional<std::uint32_t> turn;
  std::optional<std::uint64_t> line;  // a file line, 1-based
};

// Takes --hand, --turn or --line with its value; returns an empty string or what is wrong.
std::string takeValue(std::string_view option, std::string_view value, RenderOptions& options) {
  std::uint32_t number = 0;
  if (option == "--hand") {
    if (options.hand) return "--hand given twice";
    if (!text::parseCount(value, number) || number < 1) return "--hand needs a hand number from 1, not '" + std::string(value) + "'";
    options.hand = number;
  } else if (option == "--turn") {
    if (options.turn) return "--turn given twice";
    if (!text::parseCount(value, number)) return "--turn needs a turn number from 1, not '" + std::string(value) + "'";
    options.turn = number;
  } else {
    std::uint64_t line = 0;
    if (options.line) return "--line given twice";
    if (!text::parseCount(value, line) || line < 1) return "--line needs a line number from 1, not '" + std::string(value) + "'";
    options.line = line;
  }
  return {};
}

// What the options say together, once all are read.
std::string check(const RenderOptions& options) {
  if (options.line && (options.hand || options.turn)) return "--line cannot be given with --hand or --turn";
  return {};
}

}  // namespace

int renderCommand(int argc, char** argv) {
  PictureSession session({"--render", kRenderUsage, "OUT.png", ".png"});
  RenderOptions options;
  const std::string problem = session.parseArguments(
      argc, argv, {"--hand", "--turn", "--line"},
      [&](std::string_view option, std::string_view value) { return takeValue(option, value, options); },
      [&] { return check(options); });
  if (!problem.empty()) return session.badArguments(problem);
  const PictureOptions& picture = session.options;
  // Where the picture goes, and the output, known before any work.
  if (const std::optional<int> status = session.openOutput()) return *status;
  // Indexed only as far as the position asks: the first step of a huge log paints at once.
  if (const std::optional<int> status = session.loadLog(true, "no position to paint")) return *status;
  Subject& subject = *session.subject;
  const std::uint32_t hand = options.hand.value_or(1);
  if (!subject.ensureHand(hand - 1)) {
    return session.badArguments("--hand " + std::to_string(hand) + ": " + picture.log + " has " +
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
  if (const std::optional<int> status = session.openOffscreen()) return *status;

  if (options.line) {
    if (!subject.goToLine(*options.line)) {
      return session.badArguments("--line " + std::to_string(*options.line) + ": line " +
                                  std::to_string(*options.line) + " of " + picture.log + " is in no hand");
    }
  } else if (!options.hand && !options.turn) {
    subject.run();
  } else {
    subject.setRound(hand - 1);
    if (options.turn) {
      // The turn box offers turns 1 to turnCount - 1.
      if (*options.turn < 1 || *options.turn >= subject.turnCount) {
        const std::string range = subject.turnCount > 1 ? "turns 1 to " + std::to_string(subject.turnCount - 1) : "no turns";
        return session.badArguments("--turn " + std::to_string(*options.turn) + ": hand " + std::to_string(hand) +
                                    " of " + picture.log + " has " + range);
      }
      subject.setTurn(*options.turn);
    }
  }

  if (!session.offscreen->makeCurrent()) return session.failure("cannot make the offscreen OpenGL context current");
  int height = 0;
  const std::vector<std::uint8_t> pixels = session.picture(height);
  std::string error;
  if (!writePng(*session.out, picture.width, height, pixels, error)) return session.failure(error);
  return 0;
}
