#pragma once
// The caption strip under a picture of the table, so that a shared picture says what it
// shows: the log's file name, the hand, the wind text, the turn and the four scores by
// seat. Drawn with FreeType and the WenQuanYi Micro Hei font (which covers every Big5
// character), with no toolkit: the headless modes stay free of Qt's start-up, and the
// window's exports draw the same strip.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Subject;

struct CaptionFacts {
  std::string file;  // the log's base name
  std::uint64_t hand = 0;  // the hand box's value (from 1)
  std::string wind;        // UTF-8
  std::uint32_t turn = 0;  // the turn box's value
  std::array<std::int32_t, 4> scores{};  // by seat number
};

// What the engine shows now, as the status panel reads it.
CaptionFacts captionFacts(const Subject& subject);
// The caption's two lines, UTF-8: "FILE · hand N · WIND · turn T" and the scores,
// "p0: S0   p1: S1   p2: S2   p3: S3".
std::array<std::string, 2> captionLines(const CaptionFacts& facts);

class CaptionPainter {
 public:
  // Finds the font. nullptr, with the reason in `error`, when it cannot be loaded.
  static std::unique_ptr<CaptionPainter> create(std::string& error);
  ~CaptionPainter();
  CaptionPainter(const CaptionPainter&) = delete;
  CaptionPainter& operator=(const CaptionPainter&) = delete;

  // The strip's height for a picture `width` pixels wide (its text grows with it).
  static int stripHeight(int width);
  // Appends the strip, white with black text, under RGBA rows `rgba` (top row first) of
  // width x height pixels; `height` grows by the strip. Text wider than the picture is
  // cut at its right edge.
  void addStrip(std::vector<std::uint8_t>& rgba, int width, int& height, const std::array<std::string, 2>& lines);

 private:
  CaptionPainter() = default;
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
};
