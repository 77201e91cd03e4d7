#pragma once
// Pieces shared by the modes that paint positions offscreen (--render, --animate) and
// the window's exports: option parsing, the pictures' check, painting a frame, and
// replaying a hand step by step as playback shows it.

#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class OffscreenContext;
class Subject;

// "WxH" with both sides from 1 to the offscreen limit.
bool parseSize(std::string_view text, int& width, int& height);
// Whether `name` ends in `extension` (".png"), in any case.
bool endsInExtension(std::string_view name, std::string_view extension);
// Why the table's pictures cannot be used (some did not load, or none were found, saying
// where they were looked for); empty when all loaded.
std::string missingPicturesProblem();

// Paints the engine's position into the offscreen framebuffer of width x height pixels
// (the table at its design proportions, centred, when `keepProportions`; with the cues
// the window shows by default when `cues`) and returns it as RGBA, top row first. The
// frame's drawing clears the seats' one-shot slots, as a paint of the window does.
std::vector<std::uint8_t> paintFrame(OffscreenContext& offscreen, bool keepProportions, bool cues = false);

// The cursor of the engine, which names a step exactly: every step reads a line.
struct Cursor {
  std::uint32_t round = 0;
  std::uint32_t turn = 0;
  std::uint32_t line = 0;
  auto operator<=>(const Cursor&) const = default;
};
Cursor cursorOf(const Subject& subject);

// The steps of hand `hand` (0-based) whose records lie in turns `from` to `to`, as
// playback shows them: from the hand's start (setRound), each step is drawn with
// `draw` and, when in the range, handed to `frame` right after; the step that reads a
// line of a later hand (or finds the log used up) and any step past turn `to` end it.
// `frame` returns false to stop early. Returns how many steps went to `frame`.
std::uint32_t replayHand(Subject& subject, std::uint32_t hand, std::uint32_t from, std::uint32_t to,
                         const std::function<void()>& draw, const std::function<bool()>& frame);

// A stream that writes nothing: where the summary lines of a replay that must not print
// go.
std::ostream& discardedOutput();

// Brings the engine back to the step `cursor` names: the line jump to `line` when that
// lands on it, else replaying the cursor's hand (the last hand for the log's end) from
// its start, with `draw` between the steps, until the cursor matches. The seats' one-shot
// slots are those the step sets, as after a step of playback.
void returnTo(Subject& subject, const Cursor& cursor, std::uint64_t line, const std::function<void()>& draw);
