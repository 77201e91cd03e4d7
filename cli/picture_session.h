#pragma once
// Pieces shared by the modes that paint positions offscreen (--render, --animate) and
// the window's exports: option parsing, the pictures' check, painting a frame, and
// replaying a hand step by step as playback shows it.

#include <compare>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/caption.h"
#include "cli/render_command.h"
#include "gl/offscreen.h"
#include "gl/output_file.h"
#include "replay/subject.h"

// "WxH" with both sides from 1 to the offscreen limit.
bool parseSize(std::string_view text, int& width, int& height);
// Whether `name` ends in `extension` (".png"), in any case.
bool endsInExtension(std::string_view name, std::string_view extension);
// Why the table's pictures cannot be used (some did not load, or none were found, saying
// where they were looked for); empty when all loaded.
std::string missingPicturesProblem();

// Paints the subject's position into the offscreen framebuffer of width x height pixels
// (the table at its design proportions, centred, when `keepProportions`; with the cues
// the window shows by default when `cues`) and returns it as RGBA, top row first.
std::vector<std::uint8_t> paintFrame(const Subject& subject, OffscreenContext& offscreen, bool keepProportions,
                                     bool cues = false);

// The cursor of the engine, which names a step exactly: every step reads a line.
struct Cursor {
  std::uint32_t round = 0;
  std::uint32_t turn = 0;
  std::uint32_t line = 0;
  auto operator<=>(const Cursor&) const = default;
};
Cursor cursorOf(const Subject& subject);

// The steps of hand `hand` (0-based) whose records lie in turns `from` to `to`, as
// playback shows them: from the hand's start (setRound), each step in the range is
// handed to `frame` right after it; the step that reads a line of a later hand (or
// finds the log used up) and any step past turn `to` end it. `frame` returns false to
// stop early. Returns how many steps went to `frame`.
std::uint32_t replayHand(Subject& subject, std::uint32_t hand, std::uint32_t from, std::uint32_t to,
                         const std::function<bool()>& frame);

// A stream that writes nothing: where the summary lines of a replay that must not print
// go.
std::ostream& discardedOutput();

// Brings the engine back to the step `cursor` names: the line jump to `line` when that
// lands on it, else replaying the cursor's hand (the last hand for the log's end) from
// its start until the cursor matches. The seats' one-shot slots are those the step
// sets, as after a step of playback.
void returnTo(Subject& subject, const Cursor& cursor, std::uint64_t line);

// The options --render and --animate share.
struct PictureOptions {
  std::string output;
  std::string log;
  int width = kDefaultRenderWidth;
  int height = kDefaultRenderHeight;
  bool sizeGiven = false;
  bool keepProportions = false;
  bool caption = false;
  bool cues = false;  // the cues the window shows by default
  std::string tiles;  // a folder of other pictures, looked in first
};

// One run of a mode that paints the table offscreen into one file (--render,
// --animate): its command line, the file it writes, the log and the offscreen context.
// Each step that fails has said why on standard error, with the mode's name, and gives
// the exit status: 2 for a mistake in the command line, 1 for work that cannot be done.
class PictureSession {
 public:
  struct Mode {
    std::string_view name;       // "--render"
    std::string_view usage;      // printed after a mistake in the command line
    std::string_view outName;    // "OUT.png"
    std::string_view extension;  // ".png": the only name a file is made or replaced under
  };
  explicit PictureSession(const Mode& mode) : mode_(mode) {}
  PictureSession(const PictureSession&) = delete;
  PictureSession& operator=(const PictureSession&) = delete;

  // The message and the usage; returns 2.
  int badArguments(const std::string& message) const;
  // The message; returns 1.
  int failure(const std::string& message) const;

  // Reads argv[2..] into `options`: OUT first, then in any order the shared options,
  // one LOG and, before "--", the mode's options that take a value (`valueOptions`),
  // handed with their value to `takeValue`. `check` runs after the last argument, before
  // LOG is asked for. The callbacks and the result are empty or say what is wrong.
  std::string parseArguments(int argc, char** argv, std::initializer_list<std::string_view> valueOptions,
                             const std::function<std::string(std::string_view option, std::string_view value)>& takeValue,
                             const std::function<std::string()>& check);

  // Before any work: where the picture goes (never over the log, a file only under the
  // mode's extension), the tileset of --tiles, the pictures' decoding started and the
  // output opened. Returns the exit status when the run cannot go on.
  std::optional<int> openOutput();
  // Loads the log into the engine (`onDemand`: indexed as far as the replay reaches);
  // a log with no complete hand is a failure that says "there is `nothing`".
  std::optional<int> loadLog(bool onDemand, std::string_view nothing);
  // The offscreen context of the picture's size, the seats' pictures (all of them
  // loaded) and the caption's font when it is asked for.
  std::optional<int> openOffscreen();

  // The position now as RGBA, top row first, with the caption's strip under it when asked
  // for; `height` becomes the picture's height.
  std::vector<std::uint8_t> picture(int& height);

  PictureOptions options;
  OutputTarget target;
  std::unique_ptr<OutputFile> out;
  // The session's replay, loaded by loadLog.
  std::unique_ptr<Subject> ownedSubject;
  Subject* subject = nullptr;
  std::unique_ptr<OffscreenContext> offscreen;
  std::unique_ptr<CaptionPainter> captionPainter;

 private:
  Mode mode_;
};
