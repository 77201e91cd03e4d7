// Feeds arbitrary bytes to the PNG decoder as a picture file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "gl/texture_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The decoder reads files, as the viewer does: one scratch file per process.
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_png_" + std::to_string(getpid()) + ".png";
  }();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  int width = 0, height = 0;
  bool hasAlpha = false;
  std::unique_ptr<unsigned char[]> pixels;
  if (TextureApp::LoadPngImage(path.c_str(), width, height, hasAlpha, pixels)) {
    // Touch every byte the decoder says it produced.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (hasAlpha ? 4 : 3);
    volatile unsigned sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) sum = sum + pixels[i];
  }
  return 0;
}
