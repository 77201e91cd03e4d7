#include "app/render_command.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "player/player.h"
#include "render/canvas.h"
#include "render/gl_canvas.h"
#include "render/offscreen.h"
#include "render/texture_app.h"
#include "replay/subject.h"

namespace {

constexpr std::string_view kRenderUsage =
    "usage: mahjong-replay --render OUT.png [--hand N] [--turn T] [--size WxH] LOG\n";

struct RenderOptions {
  std::string output;
  std::string log;
  std::optional<std::uint32_t> hand;  // counted from 1
  std::optional<std::uint32_t> turn;
  int width = kDefaultRenderWidth;
  int height = kDefaultRenderHeight;
};

int badArguments(const std::string& message) {
  std::cerr << "mahjong-replay --render: " << message << "\n" << kRenderUsage;
  return 2;
}

int failure(const std::string& message) {
  std::cerr << "mahjong-replay --render: " << message << "\n";
  return 1;
}

bool parseNumber(std::string_view text, std::uint32_t& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "WxH" with both sides from 1 to the offscreen limit.
bool parseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > OffscreenContext::kMaxSide || h > OffscreenContext::kMaxSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Fills `options` from argv[2..]; returns an empty string or what is wrong.
std::string parseArguments(int argc, char** argv, RenderOptions& options) {
  if (argc < 3) return "missing OUT.png and LOG";
  options.output = argv[2];
  if (options.output.empty() || options.output[0] == '-') return "the first argument must be OUT.png";
  std::optional<std::string> log;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takesValue = arg == "--hand" || arg == "--turn" || arg == "--size";
    if (takesValue) {
      if (i + 1 >= argc) return std::string(arg) + " needs a value";
      const std::string_view value = argv[++i];
      std::uint32_t number = 0;
      if (arg == "--hand") {
        if (options.hand) return "--hand given twice";
        if (!parseNumber(value, number) || number < 1) return "--hand needs a hand number from 1, not '" + std::string(value) + "'";
        options.hand = number;
      } else if (arg == "--turn") {
        if (options.turn) return "--turn given twice";
        if (!parseNumber(value, number)) return "--turn needs a turn number from 0, not '" + std::string(value) + "'";
        options.turn = number;
      } else {
        if (!parseSize(value, options.width, options.height)) {
          return "--size needs WxH with sides from 1 to " + std::to_string(OffscreenContext::kMaxSide) + ", not '" +
                 std::string(value) + "'";
        }
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + std::string(arg);
    } else if (log) {
      return "more than one LOG given";
    } else {
      log = std::string(arg);
    }
  }
  if (!log) return "missing LOG";
  options.log = *log;
  return {};
}

// The output must not be the log itself (under any name).
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

int renderCommand(int argc, char** argv) {
  RenderOptions options;
  if (const std::string problem = parseArguments(argc, argv, options); !problem.empty()) return badArguments(problem);
  if (!std::ifstream(options.log, std::ios::binary)) return failure("cannot read " + options.log);
  if (sameFile(options.output, options.log)) return badArguments("OUT.png is the log " + options.log);

  // Pictures become textures, and seats hold texture names: the context and the
  // pictures come before the replay. The pictures are decoded while the context is made.
  TextureApp::preloadPictures();
  std::string error;
  std::unique_ptr<OffscreenContext> offscreen = OffscreenContext::create(options.width, options.height, error);
  if (!offscreen) return failure(error);
  Player::initTexture();

  Subject& subject = Subject::getInstance(options.log);
  morvane::morvane = &subject;
  if (!options.hand && !options.turn) {
    subject.run();
  } else {
    const std::uint32_t hand = options.hand.value_or(1);
    if (hand > subject.roundCount) {
      return badArguments("--hand " + std::to_string(hand) + ": " + options.log + " has " +
                          std::to_string(subject.roundCount) + " hands");
    }
    subject.setRound(hand - 1);
    if (options.turn) {
      if (*options.turn >= subject.turnCount) {
        return badArguments("--turn " + std::to_string(*options.turn) + ": hand " + std::to_string(hand) + " of " +
                            options.log + " has turns 0 to " + std::to_string(subject.turnCount - 1));
      }
      subject.setTurn(*options.turn);
    }
  }

  if (!offscreen->makeCurrent()) return failure("cannot make the offscreen OpenGL context current");
  GlCanvas canvas;
  {
    ScopedCanvas scoped(canvas);
    beginFrame(canvas);
    subject.render();
  }
  if (!writePng(options.output, options.width, options.height, offscreen->readPixels(), error)) return failure(error);
  return 0;
}
