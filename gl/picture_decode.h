#pragma once
// Pictures read from their files into pixels, ready to be uploaded: PNG through libpng,
// other formats through the image-library module. No OpenGL here: the table's pictures
// are decoded on a worker thread before any context exists.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace picture_decode {

// One picture as read from its file: the pixels, or nothing when it could not be read.
struct DecodedPicture {
  std::string path;
  bool ok = false;
  int width = 0;
  int height = 0;
  int fileWidth = 0;  // the size in the file
  int fileHeight = 0;
  int scaledWidth = 0;  // the size it was scaled down to, before any fitting
  int scaledHeight = 0;
  bool hasAlpha = false;
  bool bgr = false;  // blue, green, red (the image library's order) rather than RGB
  std::unique_ptr<unsigned char[]> pixels;
};

bool isRegularFile(const std::string& path);
// True for a path ending in ".png" exactly (lower case): such files are read by libpng.
bool hasPngExtension(std::string_view path);
// A PNG file, scaled down within the largest texture.
DecodedPicture decodePng(std::string path);
// Any picture: PNG by its extension, else through the image-library module.
DecodedPicture decodeAny(std::string path);
// Why the picture at `path`, which did not load, cannot be used, as far as its first
// bytes tell: the error of opening it, a PNG header that is none or gives a size beyond
// the limit, else that it does not decode (libpng has said how on standard error).
std::string whyUnreadable(const std::string& path);
// Pads a picture that is not of the shape it is drawn in (more than 2% off) into that
// shape: centred, white beside it, as the table around it is, so that the quad shows it
// with its own proportions. False when it was of its shape (or no memory was to be had:
// it is then drawn stretched, as before).
bool fitToShape(DecodedPicture& picture, std::pair<int, int> shape);

}  // namespace picture_decode
