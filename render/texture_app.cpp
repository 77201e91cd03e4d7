#include "render/texture_app.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <future>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "player/player.h"
#include "render/picture_reader.h"
#include "render/program_module.h"
#include "tiles/tiles.h"

namespace {

// Where the pictures live, relative to the working directory.
constexpr std::string_view kPictureFolder = "../assets/texture/";

// Strip 16-bit samples, unpack small ones, expand palettes, low-bit grey and
// transparency, and turn grey into RGB so that every pixel is 3 or 4 bytes.
constexpr int kPngTransforms =
    PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_GRAY_TO_RGB;

void reportMissing(const char* path) { std::printf("cannot find %s \n", path); }

// Reads the whole picture. A libpng error comes back here through longjmp, so this
// function holds nothing with a destructor; the caller releases the structures.
bool readWholePng(std::FILE* file, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Refuses absurd sizes when the header is read, before any row is allocated.
  png_set_user_limits(png, TextureApp::kMaxPictureSide, TextureApp::kMaxPictureSide);
  png_init_io(png, file);
  png_set_sig_bytes(png, 0);
  png_read_png(png, info, kPngTransforms, nullptr);
  return true;
}

// Everything after the pixels are in the buffer: one new texture with its mipmaps.
// Rows are tightly packed, so the upload reads them with an alignment of 1 (3-byte
// pixels in a row whose width is not a multiple of 4); the previous value is restored.
std::uint32_t upload(const char* path, int width, int height, GLint internalFormat, GLenum format,
                     const void* pixels) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLint previousAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLint status =
      gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, format, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
  if (id == 0 || status != 0) {
    if (id != 0) glDeleteTextures(1, &id);
    reportMissing(path);
    return 0;
  }
  return id;
}

bool hasPngExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = (dot == std::string_view::npos || dot == 0) ? path : path.substr(dot);
  return extension == ".png";
}

// The reader of other formats, loaded on first use from the program's own folder.
using ReadPicture = bool (*)(const char*, int*, int*, unsigned char**);

ReadPicture pictureReader() {
  static const ReadPicture reader = []() -> ReadPicture {
    std::string error;
    void* read = programModuleSymbol(kPictureReaderModule, "mahjongReadPicture", error);
    if (!read) std::fprintf(stderr, "mahjong-replay: pictures other than PNG cannot be read: %s\n", error.c_str());
    return reinterpret_cast<ReadPicture>(read);
  }();
  return reader;
}

std::uint32_t genTextureOther(const char* path) {
  const ReadPicture read = pictureReader();
  int width = 0, height = 0;
  unsigned char* bgr = nullptr;
  if (!read || !read(path, &width, &height, &bgr)) {
    reportMissing(path);
    return 0;
  }
  const std::uint32_t id = upload(path, width, height, GL_RGB, GL_BGR, bgr);
  std::free(bgr);
  return id;
}

}  // namespace

namespace TextureApp {

bool LoadPngImage(const char* path, int& outWidth, int& outHeight, bool& hasAlpha,
                  std::unique_ptr<unsigned char[]>& outData) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) {
    std::fclose(file);
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::fclose(file);
    return false;
  }

  bool ok = readWholePng(file, png, info);
  if (ok) {
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const std::size_t rowbytes = png_get_rowbytes(png, info);
    const std::size_t pixelBytes = width == 0 ? 0 : rowbytes / width;
    png_bytepp rows = png_get_rows(png, info);
    ok = width > 0 && height > 0 && rows && (pixelBytes == 3 || pixelBytes == 4) &&
         rowbytes == pixelBytes * width;
    if (ok) {
      // Failing to get the memory is a failed load, not an exception.
      std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[rowbytes * height]);
      ok = buffer != nullptr;
      if (ok) {
        for (png_uint_32 i = 0; i < height; ++i) {
          std::memcpy(buffer.get() + (height - 1 - i) * rowbytes, rows[i], rowbytes);
        }
        outWidth = static_cast<int>(width);
        outHeight = static_cast<int>(height);
        hasAlpha = pixelBytes == 4;
        outData = std::move(buffer);
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

namespace {

// One picture as read from its file: the pixels, or nothing when it could not be read.
struct DecodedPicture {
  std::string path;
  bool ok = false;
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::unique_ptr<unsigned char[]> pixels;
};

std::string picturePath(std::string_view name) {
  std::string path(kPictureFolder);
  path += name;
  path += ".png";
  return path;
}

DecodedPicture decode(std::string path) {
  DecodedPicture picture;
  picture.path = std::move(path);
  picture.ok = LoadPngImage(picture.path.c_str(), picture.width, picture.height, picture.hasAlpha, picture.pixels);
  return picture;
}

std::uint32_t uploadDecoded(const DecodedPicture& picture) {
  if (!picture.ok) {
    reportMissing(picture.path.c_str());
    return 0;
  }
  const GLenum format = picture.hasAlpha ? GL_RGBA : GL_RGB;
  return upload(picture.path.c_str(), picture.width, picture.height, static_cast<GLint>(format), format,
                picture.pixels.get());
}

// The worker started by preloadPictures; it is waited for at exit if no paint took it.
std::future<std::vector<DecodedPicture>>& preloaded() {
  static std::future<std::vector<DecodedPicture>> pictures;
  return pictures;
}

}  // namespace

void preloadPictures() {
  static bool started = false;
  if (started) return;
  started = true;
  std::vector<std::string> paths;
  for (const std::string_view name : tiles::pictureNames()) paths.push_back(picturePath(name));
  try {
    preloaded() = std::async(std::launch::async, [paths = std::move(paths)]() mutable {
      std::vector<DecodedPicture> pictures;
      pictures.reserve(paths.size());
      for (std::string& path : paths) pictures.push_back(decode(std::move(path)));
      return pictures;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the first paint reads the pictures itself.
  }
}

const std::vector<std::string>& missingPictureNames() {
  static const std::vector<std::string> none;
  return none;
}

std::uint32_t GenTexture(const char* path) {
  if (!hasPngExtension(path)) return genTextureOther(path);
  return uploadDecoded(decode(path));
}

}  // namespace TextureApp

void Player::initTexture() {
  static bool isInit = false;
  if (isInit) return;
  // Set first: a picture that fails is not tried again at later paints.
  isInit = true;
  std::vector<TextureApp::DecodedPicture> decoded;
  if (TextureApp::preloaded().valid()) decoded = TextureApp::preloaded().get();
  std::size_t next = 0;
  for (const std::string_view name : tiles::pictureNames()) {
    const std::string path = TextureApp::picturePath(name);
    // The worker decoded the pictures in this same order.
    const bool ready = next < decoded.size() && decoded[next].path == path;
    const std::uint32_t id =
        ready ? TextureApp::uploadDecoded(decoded[next++]) : TextureApp::GenTexture(path.c_str());
    tileTexId.set(name, id);
  }
}
