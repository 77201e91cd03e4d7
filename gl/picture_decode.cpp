#include "gl/picture_decode.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "gl/picture_reader.h"
#include "gl/program_module.h"
#include "gl/texture_app.h"

namespace {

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
}  // namespace TextureApp

namespace picture_decode {

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool hasPngExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = (dot == std::string_view::npos || dot == 0) ? path : path.substr(dot);
  return extension == ".png";
}

namespace {

// Reads a picture in another format than PNG through the image-library module, scaled
// down as PNG pictures are.
DecodedPicture decodeOther(std::string path) {
  DecodedPicture picture;
  picture.path = std::move(path);
  picture.bgr = true;
  if (!isRegularFile(picture.path)) return picture;
  const ReadPicture read = pictureReader();
  int width = 0, height = 0;
  unsigned char* bgr = nullptr;
  if (!read || !read(picture.path.c_str(), &width, &height, &bgr)) return picture;
  std::unique_ptr<unsigned char, decltype(&std::free)> file(bgr, &std::free);
  if (width < 1 || height < 1 || width > TextureApp::kMaxPictureSide || height > TextureApp::kMaxPictureSide) {
    return picture;
  }
  const auto [w, h] = fitWithin(width, height, TextureApp::kMaxTextureWidth, TextureApp::kMaxTextureHeight);
  picture.pixels.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(w) * h * 3]);
  if (!picture.pixels) return picture;
  // The rows are bottom first already, as the texture wants them.
  RowScaler scaler(width, height, w, h, 3, picture.pixels.get(), false);
  for (int y = 0; y < height; ++y) scaler.add(bgr + static_cast<std::size_t>(y) * width * 3);
  picture.ok = true;
  picture.width = w;
  picture.height = h;
  picture.fileWidth = width;
  picture.fileHeight = height;
  return picture;
}

}  // namespace

DecodedPicture decodePng(std::string path) {
  DecodedPicture picture;
  picture.path = std::move(path);
  picture.ok = TextureApp::LoadPngImageWithin(picture.path.c_str(), TextureApp::kMaxTextureWidth,
                                              TextureApp::kMaxTextureHeight, picture.width, picture.height,
                                              picture.hasAlpha, picture.pixels, picture.fileWidth,
                                              picture.fileHeight);
  return picture;
}

DecodedPicture decodeAny(std::string path) {
  return hasPngExtension(path) ? decodePng(std::move(path)) : decodeOther(std::move(path));
}

// Why the picture at `path`, which did not load, cannot be used, as far as its first
// bytes tell: the error of opening it, a PNG header that is none or gives a size beyond
// the limit, else that it does not decode (libpng has said how on standard error).
std::string whyUnreadable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  unsigned char head[24] = {};
  ssize_t n = 0;
  do {
    n = ::read(fd, head, sizeof head);
  } while (n < 0 && errno == EINTR);
  const int readError = errno;
  ::close(fd);
  if (n < 0) return std::strerror(readError);
  if (!hasPngExtension(path)) return "it cannot be read as a picture";
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n < 8 || std::memcmp(head, kSignature, sizeof kSignature) != 0) return "it is not a PNG file";
  if (n == static_cast<ssize_t>(sizeof head) && std::memcmp(head + 12, "IHDR", 4) == 0) {
    const auto bigEndian = [&](int at) {
      return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 | std::uint32_t{head[at + 2]} << 8 |
             head[at + 3];
    };
    const std::uint32_t width = bigEndian(16);
    const std::uint32_t height = bigEndian(20);
    const auto limit = static_cast<std::uint32_t>(TextureApp::kMaxPictureSide);
    if (width > limit || height > limit) {
      return "it is " + std::to_string(width) + "x" + std::to_string(height) + ", larger than " +
             std::to_string(limit) + " pixels a side";
    }
  }
  return "it cannot be decoded as a PNG";
}

// Pads a picture that is not of the shape it is drawn in (more than 2% off) into that
// shape: centred, white beside it, as the table around it is, so that the quad shows it
// with its own proportions. False when it was of its shape (or no memory was to be had:
// it is then drawn stretched, as before).
bool fitToShape(DecodedPicture& picture, std::pair<int, int> shape) {
  const std::int64_t across = static_cast<std::int64_t>(picture.width) * shape.second;
  const std::int64_t down = static_cast<std::int64_t>(picture.height) * shape.first;
  if (std::max(across, down) - std::min(across, down) <= std::max(across, down) / 50) return false;
  int width = picture.width;
  int height = picture.height;
  if (across > down) {
    height = static_cast<int>((across + shape.first / 2) / shape.first);
  } else {
    width = static_cast<int>((down + shape.second / 2) / shape.second);
  }
  const std::size_t channels = picture.hasAlpha ? 4 : 3;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);
  std::unique_ptr<unsigned char[]> padded(new (std::nothrow) unsigned char[bytes]);
  if (!padded) return false;
  std::memset(padded.get(), 255, bytes);
  const std::size_t left = static_cast<std::size_t>((width - picture.width) / 2) * channels;
  const int bottom = (height - picture.height) / 2;
  const std::size_t pictureRow = static_cast<std::size_t>(picture.width) * channels;
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(padded.get() + static_cast<std::size_t>(y + bottom) * rowBytes + left,
                picture.pixels.get() + static_cast<std::size_t>(y) * pictureRow, pictureRow);
  }
  picture.pixels = std::move(padded);
  picture.width = width;
  picture.height = height;
  return true;
}

}  // namespace picture_decode
