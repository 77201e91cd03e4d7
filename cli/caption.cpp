/*
 * Turns the state of a replay into two lines of text and paints them into a strip added below an
 * RGBA picture. The facts are copied out of the subject first, so formatting and painting need no
 * replay. A painter holds one FreeType library and one face from creation to destruction, and each
 * strip sets the face's size anew from the picture's width.
 */
#include "cli/caption.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string_view>

#include "texts/status_panel.h"
#include "replay/subject.h"

namespace {

// Where Debian's fonts-wqy-microhei (and, failing it, fonts-wqy-zenhei) puts the font.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
};

// Pictures under 360 pixels wide get 10-pixel text, those from 3456 on 96; a width of 720 gives
// 20, and so a line height of 30.
int fontPixels(int width) { return std::clamp(width / 36, 10, 96); }
int lineHeight(int width) { return fontPixels(width) * 3 / 2; }

// The code points of UTF-8 text; control characters become spaces, a bad byte U+FFFD.
std::vector<char32_t> codePoints(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c = 0xFFFD;
    std::size_t length = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0) {
      // The lead byte sets the length; a stray continuation byte matches no lead pattern and stays
      // one U+FFFD of length 1.
      length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
      if (i + length <= text.size()) {
        c = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < length; ++k) {
          const auto t = static_cast<unsigned char>(text[i + k]);
          if ((t & 0xC0) != 0x80) {
            c = 0xFFFD;
            // Only the bytes before the bad one are consumed, so it is decoded afresh: E6 41 42
            // gives U+FFFD, "A", "B".
            length = k;
            break;
          }
          // Six bits per continuation byte: E6 9D B1 goes 0x6, 0x19D, 0x6771.
          c = c << 6 | (t & 0x3F);
        }
      } else {
        // A sequence cut off by the end of the text becomes one U+FFFD, and the loop ends.
        length = text.size() - i;
      }
    }
    if (c < 0x20 || c == 0x7F) c = ' ';
    out.push_back(c);
    i += length;
  }
  return out;
}

}  // namespace

CaptionFacts captionFacts(const Subject& subject) {
  const StatusTexts texts = statusTexts(subject);
  CaptionFacts facts;
  const std::string& name = subject.fileName();
  const std::size_t slash = name.rfind('/');
  facts.file = slash == std::string::npos ? name : name.substr(slash + 1);
  facts.hand = texts.hand;
  facts.wind = texts.labels[0];
  facts.turn = texts.turn;
  for (std::size_t s = 0; s < 4; ++s) facts.scores[s] = subject.players[s]->credit;
  return facts;
}

std::array<std::string, 2> captionLines(const CaptionFacts& facts) {
  const std::string dot = " \xC2\xB7 ";  // a middle dot between the parts
  std::array<std::string, 2> lines;
  lines[0] = facts.file + dot + "hand " + std::to_string(facts.hand) + dot + facts.wind + dot + "turn " +
             std::to_string(facts.turn);
  for (std::size_t s = 0; s < 4; ++s) {
    lines[1] += (s == 0 ? "p" : "   p") + std::to_string(s) + ": " + std::to_string(facts.scores[s]);
  }
  return lines;
}

std::unique_ptr<CaptionPainter> CaptionPainter::create(std::string& error) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    error = "cannot start FreeType to draw the caption";
    return nullptr;
  }
  for (const char* file : kFontFiles) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file, 0, &face) != 0) continue;
    // The painter owns the library and the face from here; its private constructor rules out
    // make_unique.
    std::unique_ptr<CaptionPainter> painter(new CaptionPainter);
    painter->library_ = library;
    painter->face_ = face;
    return painter;
  }
  FT_Done_FreeType(library);
  error = std::string("cannot load the caption's font ") + kFontFiles[0] + " (Debian package fonts-wqy-microhei)";
  return nullptr;
}

CaptionPainter::~CaptionPainter() {
  // The face goes first: closing the library frees its faces too, which would leave this pointer
  // dangling.
  if (face_ != nullptr) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// At width 720 this is 2 * 30 + 10 = 70, with baselines 25 and 55 below the strip's top.
int CaptionPainter::stripHeight(int width) { return 2 * lineHeight(width) + fontPixels(width) / 2; }

void CaptionPainter::addStrip(std::vector<std::uint8_t>& rgba, int width, int& height,
                              const std::array<std::string, 2>& lines) {
  const int strip = stripHeight(width);
  const std::size_t top = static_cast<std::size_t>(height);
  // The fill value 255 makes the new rows opaque white; the picture's rows keep their place
  // because the width is unchanged.
  rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height + strip) * 4, 255);
  auto face = static_cast<FT_Face>(face_);
  const int pixels = fontPixels(width);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
  const int margin = pixels / 2;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    // Baselines a line apart, the text's ascent below the strip's top padding.
    const int baseline = static_cast<int>(top) + margin / 2 + static_cast<int>(l) * lineHeight(width) + pixels;
    int pen = margin;
    for (char32_t c : codePoints(lines[l])) {
      if (pen >= width) break;
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot glyph = face->glyph;
      const FT_Bitmap& bitmap = glyph->bitmap;
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = baseline - glyph->bitmap_top + static_cast<int>(row);
        // Keeps tall or deep glyphs off the picture above and inside the buffer.
        if (y < static_cast<int>(top) || y >= height + strip) continue;
        for (unsigned column = 0; column < bitmap.width; ++column) {
          const int x = pen + glyph->bitmap_left + static_cast<int>(column);
          if (x < 0 || x >= width) continue;
          // Rows are pitch bytes apart, which can differ from the bitmap's width.
          const int coverage = bitmap.buffer[static_cast<std::ptrdiff_t>(row) * bitmap.pitch + column];
          std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
          // Darkens by coverage: on white, 128 leaves 127 and 255 leaves 0. Alpha is not touched.
          for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] * (255 - coverage) / 255);
        }
      }
      // The advance is in 64ths of a pixel, so 640 moves the pen 10.
      pen += static_cast<int>(glyph->advance.x >> 6);
    }
  }
  // Updated last, since the clipping above needs the old height.
  height += strip;
}
