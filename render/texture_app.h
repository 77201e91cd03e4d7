#pragma once
// Pictures as OpenGL textures: PNG files through libpng, any other format through
// OpenCV. Every call needs a current OpenGL context.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TextureApp {

// The largest width or height a picture may have; bigger files are refused before
// any pixel memory is taken.
inline constexpr int kMaxPictureSide = 4096;

// Loads the picture at `path` into a new texture (GL_REPLACE, linear filters, mipmaps
// built by GLU). Paths ending in ".png" (exactly, lower case) are read by
// LoadPngImage, any other name by OpenCV in colour. On failure prints
// "cannot find <path> \n" on standard output and returns 0.
std::uint32_t GenTexture(const char* path);

// Decodes a PNG file into 8-bit RGB or RGBA rows, tightly packed, bottom row first.
// Palettes and transparency become RGB/RGBA, 16-bit samples 8-bit, grey RGB and grey
// with alpha RGBA, so a pixel is always 3 or 4 bytes (`hasAlpha` tells which). Returns
// false, with the outputs unusable, when the file cannot be opened or decoded, is
// larger than kMaxPictureSide on a side, or its pixels cannot be allocated. libpng's
// own messages go to standard error.
bool LoadPngImage(const char* path, int& outWidth, int& outHeight, bool& hasAlpha,
                  std::unique_ptr<unsigned char[]>& outData);

// Starts decoding the table's pictures on a worker thread, so that the first paint
// only has to upload them; needs no OpenGL context. Player::initTexture takes what the
// worker decoded (waiting for it if need be) and reads nothing that was decoded
// already; what goes wrong is still reported by initTexture, in the usual order. A
// second call does nothing.
void preloadPictures();

// The picture names (as in tiles::pictureNames) that Player::initTexture could not
// load; empty before it ran and when every picture loaded.
const std::vector<std::string>& missingPictureNames();

}  // namespace TextureApp
