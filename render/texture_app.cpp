#include "render/texture_app.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// The folder under the working directory the window has always read.
constexpr std::string_view kWorkingPictureFolder = "../assets/texture/";

std::FILE* missingReport = stdout;

void reportMissing(const char* path) { std::fprintf(missingReport, "cannot find %s \n", path); }

void reportScaled(const std::string& path, int fileWidth, int fileHeight, int width, int height) {
  std::fprintf(stderr, "mahjong-replay: %s is %dx%d; scaled down to %dx%d\n", path.c_str(), fileWidth, fileHeight,
               width, height);
}

// Opens a picture only when it is a regular file: a FIFO or a device in the picture
// folder would block the read or never end. O_NONBLOCK keeps the open itself from
// waiting for a FIFO's writer.
int openRegular(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::FILE* openRegularFile(const char* path) {
  const int fd = openRegular(path);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) ::close(fd);
  return file;
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The size a width x height picture gets within maxWidth x maxHeight, keeping its
// aspect; unchanged when it fits.
std::pair<int, int> fitWithin(int width, int height, int maxWidth, int maxHeight) {
  maxWidth = std::max(maxWidth, 1);
  maxHeight = std::max(maxHeight, 1);
  if (width <= maxWidth && height <= maxHeight) return {width, height};
  const std::int64_t w = width, h = height;
  if (static_cast<std::int64_t>(maxWidth) * h <= static_cast<std::int64_t>(maxHeight) * w) {
    return {maxWidth, static_cast<int>(std::max<std::int64_t>(1, (h * maxWidth + w / 2) / w))};
  }
  return {static_cast<int>(std::max<std::int64_t>(1, (w * maxHeight + h / 2) / h)), maxHeight};
}

// Scales rows down as they come, each output pixel the mean of the input pixels that
// fall on it, so that only one output row's sums are held at a time.
class RowScaler {
 public:
  // `out` holds outHeight rows of outWidth pixels; output row k goes to row k, or to
  // row outHeight - 1 - k when `flip` (input top row first, output bottom row first).
  RowScaler(int inWidth, int inHeight, int outWidth, int outHeight, int channels, unsigned char* out, bool flip)
      : inWidth_(inWidth), inHeight_(inHeight), outWidth_(outWidth), outHeight_(outHeight), channels_(channels),
        out_(out), flip_(flip), identity_(inWidth == outWidth && inHeight == outHeight) {
    if (identity_) return;
    columnOf_.resize(static_cast<std::size_t>(inWidth));
    columnCount_.assign(static_cast<std::size_t>(outWidth), 0);
    for (int x = 0; x < inWidth; ++x) {
      const auto column = static_cast<std::uint32_t>(static_cast<std::int64_t>(x) * outWidth / inWidth);
      columnOf_[static_cast<std::size_t>(x)] = column;
      ++columnCount_[column];
    }
    sums_.assign(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(channels), 0);
  }

  void add(const unsigned char* row) {
    if (identity_) {
      std::memcpy(destination(inRow_++), row, static_cast<std::size_t>(outWidth_) * static_cast<std::size_t>(channels_));
      return;
    }
    for (int x = 0; x < inWidth_; ++x) {
      std::uint64_t* sum = &sums_[columnOf_[static_cast<std::size_t>(x)] * static_cast<std::size_t>(channels_)];
      const unsigned char* pixel = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(channels_);
      for (int c = 0; c < channels_; ++c) sum[c] += pixel[c];
    }
    ++bandRows_;
    ++inRow_;
    const std::int64_t nextBand =
        inRow_ < inHeight_ ? static_cast<std::int64_t>(inRow_) * outHeight_ / inHeight_ : outHeight_;
    if (nextBand != outRow_) flush();
  }

 private:
  unsigned char* destination(int row) {
    const int at = flip_ ? outHeight_ - 1 - row : row;
    return out_ + static_cast<std::size_t>(at) * static_cast<std::size_t>(outWidth_) * static_cast<std::size_t>(channels_);
  }

  void flush() {
    unsigned char* target = destination(outRow_++);
    for (std::size_t column = 0; column < columnCount_.size(); ++column) {
      const std::uint64_t count = static_cast<std::uint64_t>(columnCount_[column]) * static_cast<std::uint64_t>(bandRows_);
      for (int c = 0; c < channels_; ++c) {
        std::uint64_t& sum = sums_[column * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)];
        target[column * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)] =
            static_cast<unsigned char>((sum + count / 2) / count);
        sum = 0;
      }
    }
    bandRows_ = 0;
  }

  int inWidth_, inHeight_, outWidth_, outHeight_, channels_;
  unsigned char* out_;
  bool flip_;
  bool identity_;
  std::vector<std::uint32_t> columnOf_;
  std::vector<std::uint32_t> columnCount_;
  std::vector<std::uint64_t> sums_;
  int inRow_ = 0;
  int outRow_ = 0;
  int bandRows_ = 0;
};

// The decoded layout of a PNG, known from its header once the transforms are set.
struct PngLayout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::size_t rowBytes = 0;
  int channels = 0;
  int passes = 1;
};

// Reads the header and sets the transforms: 16-bit samples stripped, small ones
// unpacked, palettes, low-bit grey and transparency expanded, grey turned into RGB, so
// that every pixel is 3 or 4 bytes. A libpng error comes back here through longjmp, so
// this function holds nothing with a destructor.
bool readPngLayout(std::FILE* file, png_structp png, png_infop info, PngLayout& layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Refuses absurd sizes when the header is read, before any row is allocated.
  png_set_user_limits(png, TextureApp::kMaxPictureSide, TextureApp::kMaxPictureSide);
  png_init_io(png, file);
  png_set_sig_bytes(png, 0);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  layout.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout.width = png_get_image_width(png, info);
  layout.height = png_get_image_height(png, info);
  layout.rowBytes = png_get_rowbytes(png, info);
  layout.channels = png_get_channels(png, info);
  return true;
}

// Reads the pixels: row by row into the scaler, or, for an interlaced file (whose
// passes each touch every row), whole into `rows`. Same longjmp rule as above.
bool readPngPixels(png_structp png, const PngLayout& layout, unsigned char* row, RowScaler* scaler, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (layout.passes > 1) {
    png_read_image(png, rows);
  } else {
    for (png_uint_32 y = 0; y < layout.height; ++y) {
      png_read_row(png, row, nullptr);
      scaler->add(row);
    }
  }
  png_read_end(png, nullptr);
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
  // Filtering state belongs to the texture; the texture environment belongs to the unit
  // and is set at the start of each frame. The edges are clamped: a tile sampled at its
  // border must not blend in the opposite border.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLint previousAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLint status =
      gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, format, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
  if (id == 0 || status != 0) {
    if (id != 0) glDeleteTextures(1, &id);
    // Reported as a missing picture; the errors it raised are not the drawing's.
    while (glGetError() != GL_NO_ERROR) {
    }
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
    // The codec library reads its size limits once, when it is loaded: pictures beyond
    // ours are refused before their pixels are allocated (a value the user set stays).
    const std::string side = std::to_string(TextureApp::kMaxPictureSide);
    ::setenv("OPENCV_IO_MAX_IMAGE_WIDTH", side.c_str(), 0);
    ::setenv("OPENCV_IO_MAX_IMAGE_HEIGHT", side.c_str(), 0);
    const std::string pixels =
        std::to_string(static_cast<std::uint64_t>(TextureApp::kMaxPictureSide) * TextureApp::kMaxPictureSide);
    ::setenv("OPENCV_IO_MAX_IMAGE_PIXELS", pixels.c_str(), 0);
    std::string error;
    void* read = programModuleSymbol(kPictureReaderModule, "mahjongReadPicture", error);
    if (!read) std::fprintf(stderr, "mahjong-replay: pictures other than PNG cannot be read: %s\n", error.c_str());
    return reinterpret_cast<ReadPicture>(read);
  }();
  return reader;
}

std::uint32_t genTextureOther(const char* path) {
  if (!isRegularFile(path)) {
    reportMissing(path);
    return 0;
  }
  const ReadPicture read = pictureReader();
  int width = 0, height = 0;
  unsigned char* bgr = nullptr;
  if (!read || !read(path, &width, &height, &bgr)) {
    reportMissing(path);
    return 0;
  }
  std::unique_ptr<unsigned char, decltype(&std::free)> file(bgr, &std::free);
  if (width < 1 || height < 1 || width > TextureApp::kMaxPictureSide || height > TextureApp::kMaxPictureSide) {
    reportMissing(path);
    return 0;
  }
  const auto [w, h] = fitWithin(width, height, TextureApp::kMaxTextureWidth, TextureApp::kMaxTextureHeight);
  if (w == width && h == height) return upload(path, width, height, GL_RGB, GL_BGR, bgr);
  std::unique_ptr<unsigned char[]> scaled(new (std::nothrow) unsigned char[static_cast<std::size_t>(w) * h * 3]);
  if (!scaled) {
    reportMissing(path);
    return 0;
  }
  // The rows are bottom first already, as the texture wants them.
  RowScaler scaler(width, height, w, h, 3, scaled.get(), false);
  for (int y = 0; y < height; ++y) scaler.add(bgr + static_cast<std::size_t>(y) * width * 3);
  file.reset();
  reportScaled(path, width, height, w, h);
  return upload(path, w, h, GL_RGB, GL_BGR, scaled.get());
}

}  // namespace

namespace TextureApp {

bool LoadPngImageWithin(const char* path, int maxWidth, int maxHeight, int& outWidth, int& outHeight,
                        bool& hasAlpha, std::unique_ptr<unsigned char[]>& outData, int& fileWidth,
                        int& fileHeight) {
  std::FILE* file = openRegularFile(path);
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

  PngLayout layout;
  bool ok = readPngLayout(file, png, info, layout) && layout.width > 0 && layout.height > 0 &&
            layout.width <= static_cast<png_uint_32>(kMaxPictureSide) &&
            layout.height <= static_cast<png_uint_32>(kMaxPictureSide) &&
            (layout.channels == 3 || layout.channels == 4) &&
            layout.rowBytes == static_cast<std::size_t>(layout.channels) * layout.width;
  if (ok) {
    const int width = static_cast<int>(layout.width);
    const int height = static_cast<int>(layout.height);
    const auto [w, h] = fitWithin(width, height, maxWidth, maxHeight);
    // Failing to get the memory is a failed load, not an exception.
    std::unique_ptr<unsigned char[]> buffer(
        new (std::nothrow) unsigned char[static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                         static_cast<std::size_t>(layout.channels)]);
    std::unique_ptr<unsigned char[]> rows(new (std::nothrow) unsigned char[layout.passes > 1
                                                                               ? layout.rowBytes * layout.height
                                                                               : layout.rowBytes]);
    std::vector<png_bytep> rowPointers;
    ok = buffer && rows;
    if (ok && layout.passes > 1) {
      rowPointers.resize(layout.height);
      for (png_uint_32 y = 0; y < layout.height; ++y) rowPointers[y] = rows.get() + y * layout.rowBytes;
    }
    if (ok) {
      RowScaler scaler(width, height, w, h, layout.channels, buffer.get(), true);
      ok = readPngPixels(png, layout, rows.get(), &scaler, rowPointers.data());
      if (ok && layout.passes > 1) {
        for (png_bytep row : rowPointers) scaler.add(row);
      }
    }
    if (ok) {
      outWidth = w;
      outHeight = h;
      fileWidth = width;
      fileHeight = height;
      hasAlpha = layout.channels == 4;
      outData = std::move(buffer);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

bool LoadPngImage(const char* path, int& outWidth, int& outHeight, bool& hasAlpha,
                  std::unique_ptr<unsigned char[]>& outData) {
  int fileWidth = 0, fileHeight = 0;
  return LoadPngImageWithin(path, kMaxPictureSide, kMaxPictureSide, outWidth, outHeight, hasAlpha, outData,
                            fileWidth, fileHeight);
}

std::vector<std::string> pictureFolderCandidates(std::string_view first) {
  std::vector<std::string> folders;
  if (!first.empty()) {
    folders.emplace_back(first);
    if (folders.back().back() != '/') folders.back() += '/';
  }
  folders.emplace_back(kWorkingPictureFolder);
  // Beside the program, wherever it is started from: found from the running file, not
  // from a path fixed when it was built.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && program.has_parent_path()) {
    const std::filesystem::path root = program.parent_path().parent_path();
    folders.push_back((root / "assets" / "texture").string() + "/");
    folders.push_back((root / "share" / "mahjong-replay" / "texture").string() + "/");
  }
  return folders;
}

PictureFolder findPictureFolder(std::vector<std::string> candidates) {
  PictureFolder folder;
  folder.searched = std::move(candidates);
  const std::string first = std::string(tiles::pictureNames()[0]) + ".png";
  for (const std::string& candidate : folder.searched) {
    if (isRegularFile(candidate + first)) {
      folder.path = candidate;
      folder.found = true;
      return folder;
    }
  }
  if (!folder.searched.empty()) folder.path = folder.searched.front();
  return folder;
}

const PictureFolder& pictureFolder() {
  static const PictureFolder folder = findPictureFolder(pictureFolderCandidates());
  return folder;
}

void reportMissingPicturesTo(std::FILE* stream) { missingReport = stream ? stream : stdout; }

namespace {

// One picture as read from its file: the pixels, or nothing when it could not be read.
struct DecodedPicture {
  std::string path;
  bool ok = false;
  int width = 0;
  int height = 0;
  int fileWidth = 0;  // differs from width or height when the picture was scaled down
  int fileHeight = 0;
  bool hasAlpha = false;
  std::unique_ptr<unsigned char[]> pixels;
};

std::string picturePath(std::string_view name) {
  std::string path = pictureFolder().path;
  path += name;
  path += ".png";
  return path;
}

DecodedPicture decode(std::string path) {
  DecodedPicture picture;
  picture.path = std::move(path);
  picture.ok = LoadPngImageWithin(picture.path.c_str(), kMaxTextureWidth, kMaxTextureHeight, picture.width,
                                  picture.height, picture.hasAlpha, picture.pixels, picture.fileWidth,
                                  picture.fileHeight);
  return picture;
}

std::uint32_t uploadDecoded(const DecodedPicture& picture) {
  if (!picture.ok) {
    reportMissing(picture.path.c_str());
    return 0;
  }
  if (picture.width != picture.fileWidth || picture.height != picture.fileHeight) {
    reportScaled(picture.path, picture.fileWidth, picture.fileHeight, picture.width, picture.height);
  }
  const GLenum format = picture.hasAlpha ? GL_RGBA : GL_RGB;
  return upload(picture.path.c_str(), picture.width, picture.height, static_cast<GLint>(format), format,
                picture.pixels.get());
}

// The names initTexture could not load.
std::vector<std::string>& missingNames() {
  static std::vector<std::string> names;
  return names;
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

const std::vector<std::string>& missingPictureNames() { return missingNames(); }

std::uint32_t GenTexture(const char* path) {
  if (!hasPngExtension(path)) return genTextureOther(path);
  return uploadDecoded(decode(path));
}

}  // namespace TextureApp

namespace TextureApp {
namespace {
// The pictures are textures of one context: set while they are loaded in it.
bool texturesLoaded = false;
}  // namespace

void releaseTextures() {
  if (!texturesLoaded) return;
  texturesLoaded = false;
  for (const std::string_view name : tiles::pictureNames()) {
    const GLuint id = Player::tileTexId.find(name);
    if (id != 0) glDeleteTextures(1, &id);
    Player::tileTexId.set(name, 0);
  }
  missingNames().clear();
}

bool texturesAreLoaded() { return texturesLoaded; }

}  // namespace TextureApp

void Player::initTexture() {
  if (TextureApp::texturesLoaded) return;
  // Set first: a picture that fails is not tried again at later paints.
  TextureApp::texturesLoaded = true;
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
    if (id == 0) TextureApp::missingNames().emplace_back(name);
  }
}
