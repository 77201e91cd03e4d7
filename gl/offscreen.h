#pragma once
// An OpenGL context that needs no display: EGL on Mesa's surfaceless platform, with a
// framebuffer object (RGBA8 colour, depth) that drawing goes to. Also writes pixels
// out as a PNG file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gl/output_file.h"

class OffscreenContext {
 public:
  // The largest width or height asked of the framebuffer.
  static constexpr int kMaxSide = 8192;

  // A context with a framebuffer of width x height pixels, bound and current. On
  // failure returns nullptr and says why in `error` (for instance, no OpenGL here).
  static std::unique_ptr<OffscreenContext> create(int width, int height, std::string& error);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  // Makes this context and its framebuffer current again, with a viewport over it.
  bool makeCurrent();
  int width() const { return width_; }
  int height() const { return height_; }
  // The framebuffer as RGBA bytes, top row first (as an image file stores it).
  std::vector<std::uint8_t> readPixels();

 private:
  OffscreenContext() = default;

  void* display_ = nullptr;
  void* context_ = nullptr;
  std::uint32_t framebuffer_ = 0;
  std::uint32_t colorBuffer_ = 0;
  std::uint32_t depthBuffer_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// Writes RGBA bytes, top row first, as an 8-bit RGBA PNG into `out` and commits it: a
// regular file is replaced only by the whole picture. Returns false and says why in
// `error` when it cannot be written; the target is then as it was.
bool writePng(OutputFile& out, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error);
// The same for a name: "-" for standard output, a device, or a file made or replaced.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);
