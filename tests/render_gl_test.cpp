// The OpenGL side on a real (software) OpenGL: Mesa through EGL, no display needed.
// Pictures are small PNG files the tests write into a temporary folder.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "player/player.h"
#include "draw/canvas.h"
#include "gl/gl_canvas.h"
#include "cli/render_command.h"
#include "gl/offscreen.h"
#include "draw/pictures.h"
#include "gl/program_module.h"
#include "draw/table_view.h"
#include "gl/texture_app.h"
#include "replay/subject.h"
#include "run_program.h"
#include "tiles/tiles.h"

namespace fs = std::filesystem;

// Drives the picture and table code from the outside at three levels. Fixtures describe small
// pictures that are written to disk, decoded or uploaded as textures, and read back to compare
// bytes. A frame fixture then paints seats from a logged game and samples the frame at points
// computed again from the layout's numbers. The last group starts the real program in a temporary
// working folder and judges its exit status, messages and the files it leaves. The OpenGL tests
// share one context, the working folder and the texture table, so a test that changes these has to
// put them back or clear them first. This declaration hands the test's own environment to programs
// started without a shell.
extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<int, 3>;

// One context for the whole test program (each EGL display is shared in the process).
OffscreenContext& gl() {
  // The lambda runs once, on the first call, so later calls reuse the same context. A failed
  // creation is recorded as a test failure before the abort below ends the process, so the reason
  // is printed.
  static std::unique_ptr<OffscreenContext> context = [] {
    std::string error;
    auto made = OffscreenContext::create(400, 400, error);
    if (!made) ADD_FAILURE() << "no offscreen OpenGL: " << error;
    return made;
  }();
  // The function returns a reference, so there is nothing it could hand back without a context.
  // Ending the process also keeps the OpenGL calls of later tests from running with none.
  if (!context) std::abort();
  // Repeated on every call because a test may have worked in a second context meanwhile. Calling
  // gl() is therefore also the way to switch back.
  context->makeCurrent();
  return *context;
}

// A fresh temporary folder, removed with the object.
struct TempDir : run_program::TempDir {
  TempDir() : run_program::TempDir("mahjong_gl_") {}
};

// A PNG as the test describes it: rows as libpng takes them for the colour type and
// depth (top row first), an optional palette and transparency chunk.
struct PngFixture {
  // The field order matters: the tests fill this struct by position, and the last three fields can
  // be left out for a plain picture without palette, alpha table or interlacing.
  int width;
  int height;
  int colorType;
  int bitDepth;
  std::vector<Bytes> rows;
  std::vector<png_color> palette = {};
  Bytes transparency = {};
  int interlace = PNG_INTERLACE_NONE;
};

// The ASSERT and FAIL macros return from this function alone. A caller goes on after a failed
// write and then fails on its own check of the file.
void writeFixture(const std::string& path, const PngFixture& f) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // No error handlers were given above, so libpng's default one jumps back to this point when a
  // call below fails. The branch then frees the libpng structures and closes the file before it
  // reports.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    FAIL() << "libpng could not write " << path;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType, f.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!f.palette.empty()) png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
  // This form gives alpha to palette entries in order, and entries beyond the list stay opaque.
  // With a palette of red and green and the list {128}, red gets alpha 128 and green keeps 255.
  // The null last argument means that a single transparent colour for grey or RGB pictures cannot
  // be described here.
  if (!f.transparency.empty()) {
    png_set_tRNS(png, info, f.transparency.data(), static_cast<int>(f.transparency.size()), nullptr);
  }
  // libpng keeps these pointers and does not copy the rows, so both this vector and f.rows have to
  // live until png_write_png returns.
  std::vector<png_bytep> rows;
  for (const Bytes& row : f.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  png_set_rows(png, info, rows.data());
  // Writes header, rows and end in one call, taking the rows set just above. The identity
  // transform means the fixture's bytes must already be packed for their colour type and depth,
  // such as eight one-bit pixels to a byte.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// A picture of one colour, RGB.
void writeSolid(const std::string& path, Rgb colour, int width = 4, int height = 8) {
  // The default size of 4 by 8 has sides that are powers of two and lies within the texture bound,
  // so an upload keeps it unscaled and the colour stays exact.
  PngFixture f{width, height, PNG_COLOR_TYPE_RGB, 8, {}};
  Bytes row;
  for (int x = 0; x < width; ++x) row.insert(row.end(), {std::uint8_t(colour[0]), std::uint8_t(colour[1]), std::uint8_t(colour[2])});
  f.rows.assign(height, row);
  writeFixture(path, f);
}

// Each row one colour: row y of the file (top first) has colour rowColour(y).
Rgb rowColour(int y) { return {10 + 40 * y, 200 - 30 * y, 60 + 17 * y}; }

// Usable for heights up to 7. Row 6 has the colour {250, 20, 162}, while row 7 would need a red of
// 290, which does not fit in a byte and would wrap. Red rises from the top row to the bottom one,
// and the upload test below uses that to tell the two ends apart.
PngFixture rowStriped(int width, int height) {
  PngFixture f{width, height, PNG_COLOR_TYPE_RGB, 8, {}};
  for (int y = 0; y < height; ++y) {
    Bytes row;
    for (int x = 0; x < width; ++x) {
      const Rgb c = rowColour(y);
      row.insert(row.end(), {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2])});
    }
    f.rows.push_back(row);
  }
  return f;
}

std::string readFile(const std::string& path) { return run_program::readAll(path); }

// Replaces an existing file. The stream is a temporary that closes at the end of the statement, so
// the bytes are on disk when the function returns. Binary mode and the string's own length carry
// zero bytes and line ends through unchanged.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A PNG signature and a header chunk claiming the given size, with a valid CRC.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  // The chunk is built from its type onwards because the checksum below covers type and data but
  // not the length field, which is put in front afterwards.
  std::string chunk = "IHDR";
  for (std::uint32_t v : {width, height}) {
    // PNG stores numbers with the highest byte first. A width of 8193, which is 0x2001, is added
    // as the bytes 00 00 20 01.
    for (int shift = 24; shift >= 0; shift -= 8) chunk += char((v >> shift) & 0xFF);
  }
  // The explicit length is needed because the literal holds zero bytes, at the first of which a
  // plain C string would end. The same goes for the length field below. Its value 0x0d is 13: two
  // sizes of 4 bytes plus these 5.
  chunk += std::string("\x08\x02\x00\x00\x00", 5);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
  std::string out = "\x89PNG\r\n\x1a\n";
  out += std::string("\x00\x00\x00\x0d", 4) + chunk;
  for (int shift = 24; shift >= 0; shift -= 8) out += char((crc >> shift) & 0xFF);
  return out;
}

// What GenTexture printed while loading `path`, and the id it returned.
std::pair<std::uint32_t, std::string> genTextureCapturingOutput(const std::string& path) {
  // The test framework allows one capture of standard output at a time, so a caller must not have
  // one running. A capture of standard error is separate and may enclose this call, as several
  // tests do.
  testing::internal::CaptureStdout();
  const std::uint32_t id = TextureApp::GenTexture(path.c_str());
  std::fflush(stdout);
  return {id, testing::internal::GetCapturedStdout()};
}

// Starts at zero so that a failed query shows up as a size or format mismatch.
struct TextureImage {
  int width = 0;
  int height = 0;
  GLint internalFormat = 0;
  Bytes pixels;  // level 0 as RGB or RGBA, bottom row first
};

// Leaves the texture bound when it returns. The upload test relies on that when it asks for
// filters and wrapping right afterwards without binding again. The number of channels is chosen by
// the caller and is not taken from the texture's format.
TextureImage readTexture(std::uint32_t id, int channels) {
  TextureImage image;
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &image.internalFormat);
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height * channels));
  // The buffer is sized for rows without padding. With OpenGL's default alignment of 4, a row of
  // three RGB pixels would take 12 bytes instead of 9, and the read would run past the end of the
  // vector. The setting stays in force afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
  return image;
}

// ---- Decoding -------------------------------------------------------------------

struct DecodeCase {
  // The expected rows may be left empty, which means that the decoder must deliver the file's rows
  // unchanged.
  const char* name;
  PngFixture png;
  bool hasAlpha;
  std::vector<Bytes> expectedTopDown;  // decoded rows, top row first
};

// The expected values follow from the formats. The one-bit row 0b10100000 is three pels 1, 0, 1
// read from the high end, so white, black, white. The palette row {2, 0, 1} picks blue, red,
// green. Of the 16-bit samples 0x1234, 0x5678 and 0x9ABC, the first byte of each remains. The
// short alpha list gives index 0 alpha 128 and leaves index 1 at 255.
std::vector<DecodeCase> decodeCases() {
  const png_color red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  return {
      {"rgb", {2, 2, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}}, false,
       {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
      {"rgba", {1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 4}, {5, 6, 7, 8}}}, true, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
      {"grey becomes rgb", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {{9, 200}}}, false, {{9, 9, 9, 200, 200, 200}}},
      {"grey with alpha becomes rgba", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{9, 99, 200, 255}}}, true,
       {{9, 9, 9, 99, 200, 200, 200, 255}}},
      {"one-bit grey is unpacked", {3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0b10100000}}}, false,
       {{255, 255, 255, 0, 0, 0, 255, 255, 255}}},
      {"16-bit rgb keeps the high bytes",
       {1, 1, PNG_COLOR_TYPE_RGB, 16, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}}, false, {{0x12, 0x56, 0x9A}}},
      {"palette", {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{2, 0, 1}}, {red, green, blue}}, false,
       {{0, 0, 255, 255, 0, 0, 0, 255, 0}}},
      {"palette with transparency becomes rgba",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{1, 0}}, {red, green}, {128}}, true, {{0, 255, 0, 255, 255, 0, 0, 128}}},
      {"odd width, rows stay tight", rowStriped(3, 5), false, {}},
      {"one row", {4, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}}, false,
       {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}},
  };
}

TEST(LoadPngImage, DeliversEightBitRgbOrRgbaRowsBottomRowFirst) {
  TempDir dir;
  // Taken by value because the next lines fill in the expected rows of cases that leave them out.
  for (DecodeCase c : decodeCases()) {
    SCOPED_TRACE(c.name);
    if (c.expectedTopDown.empty()) c.expectedTopDown = c.png.rows;
    const std::string path = dir.file("p.png");
    writeFixture(path, c.png);
    int width = 0, height = 0;
    // Starts as the opposite of the right answer, so a decoder that forgets to set it fails the
    // check.
    bool hasAlpha = !c.hasAlpha;
    std::unique_ptr<unsigned char[]> data;
    ASSERT_TRUE(TextureApp::LoadPngImage(path.c_str(), width, height, hasAlpha, data));
    EXPECT_EQ(width, c.png.width);
    EXPECT_EQ(height, c.png.height);
    EXPECT_EQ(hasAlpha, c.hasAlpha);
    // The rows in the buffer must follow one another without padding: three RGB pixels take 9
    // bytes, not 12. The size check in the loop guards the table itself, since a row of the wrong
    // length would otherwise look like a decoder error.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (c.hasAlpha ? 4 : 3);
    for (int i = 0; i < height; ++i) {
      // Buffer row 0 is the bottom of the picture, so for a height of 5 it is compared with file
      // row 4, and buffer row 4 with file row 0.
      const Bytes& want = c.expectedTopDown[static_cast<std::size_t>(height - 1 - i)];
      ASSERT_EQ(want.size(), rowBytes);
      EXPECT_EQ(Bytes(data.get() + i * rowBytes, data.get() + (i + 1) * rowBytes), want) << "buffer row " << i;
    }
  }
}

// One list of bad files is put to both entry points. The decoder has to return false and hand over
// no buffer, and GenTexture has to turn that into id 0 and one line with the path.
TEST(LoadPngImage, RefusesMissingCorruptTruncatedAndHugeFiles) {
  TempDir dir;
  writeFixture(dir.file("good.png"), rowStriped(3, 5));
  const std::string good = readFile(dir.file("good.png"));
  // Half of a good file keeps a valid signature and header, so the error appears once decoding of
  // the image data is under way.
  writeFile(dir.file("truncated.png"), good.substr(0, good.size() / 2));
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x5A;  // a bad CRC inside the image data
  writeFile(dir.file("corrupt.png"), flipped);
  writeFile(dir.file("notpng.png"), "this is not a picture\n");
  writeFile(dir.file("empty.png"), "");
  // The file itself is 33 bytes: 8 of signature, 4 of length, 17 of chunk and 4 of checksum. The
  // claimed sides would need about 1.4e19 bytes as RGB, so a decoder that allocates by the header
  // alone gets into trouble here.
  writeFile(dir.file("huge.png"), pngHeaderOnly(0x7FFFFFFF, 0x7FFFFFFF));
  // One pixel over the limit on one side, while the area stays tiny. This shows that each side is
  // bounded and not just the product.
  writeFile(dir.file("wide.png"), pngHeaderOnly(TextureApp::kMaxPictureSide + 1, 1));
  for (const char* name : {"missing.png", "truncated.png", "corrupt.png", "notpng.png", "empty.png", "huge.png",
                           "wide.png"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::unique_ptr<unsigned char[]> data;
    testing::internal::CaptureStderr();  // libpng's own complaints
    EXPECT_FALSE(TextureApp::LoadPngImage(path.c_str(), width, height, hasAlpha, data));
    testing::internal::GetCapturedStderr();
    // The buffer must still be null after a failure, so a caller cannot take up a partly decoded
    // picture.
    EXPECT_EQ(data, nullptr);
    const auto [id, out] = genTextureCapturingOutput(path);
    // OpenGL does not give 0 as the name of a new texture, which leaves it free to mean that
    // nothing was loaded.
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(out, "cannot find " + path + " \n");
  }
}

// ---- Upload ---------------------------------------------------------------------

TEST(GenTexture, UploadsRgbAndRgbaWithLinearFiltersAndClampedEdges) {
  gl();
  TempDir dir;
  // The twelve different values of each row make a swapped channel, a shifted column or an
  // exchanged row visible in the comparison.
  const Bytes rgbTop = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Bytes rgbBottom = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  writeFixture(dir.file("rgb.png"), {4, 2, PNG_COLOR_TYPE_RGB, 8, {rgbTop, rgbBottom}});
  writeFixture(dir.file("rgba.png"), {1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 4}, {5, 6, 7, 8}}});
  // Puts a known value in place first, so that the query further down can tell whether the upload
  // gave the old setting back.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  const auto [rgbId, rgbOut] = genTextureCapturingOutput(dir.file("rgb.png"));
  ASSERT_NE(rgbId, 0u);
  EXPECT_EQ(rgbOut, "");
  TextureImage rgb = readTexture(rgbId, 3);
  EXPECT_EQ(rgb.internalFormat, GL_RGB);
  ASSERT_EQ(rgb.width, 4);
  ASSERT_EQ(rgb.height, 2);
  // OpenGL's first row is the bottom one, so the expected bytes are the file's second row followed
  // by its first.
  Bytes want = rgbBottom;
  want.insert(want.end(), rgbTop.begin(), rgbTop.end());
  EXPECT_EQ(rgb.pixels, want);
  // These queries go to the texture that readTexture left bound.
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
  EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 4) << "the upload restores the unpack alignment";

  const auto [rgbaId, rgbaOut] = genTextureCapturingOutput(dir.file("rgba.png"));
  ASSERT_NE(rgbaId, 0u);
  TextureImage rgba = readTexture(rgbaId, 4);
  EXPECT_EQ(rgba.internalFormat, GL_RGBA);
  EXPECT_EQ(rgba.pixels, (Bytes{5, 6, 7, 8, 1, 2, 3, 4}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Rows of 3-byte pixels whose length is no multiple of 4. GLU scales sizes that are no
// power of two, blending rows, so the picture's rows are each of one colour: a right
// row stride keeps every texture row uniform, a wrong one mixes neighbouring rows.
// (Sizes whose height is already a power of two are left out: this GLU scales their
// width but leaves the top row black, whatever the alignment.)
TEST(GenTexture, ThreeBytePixelRowsOfAnyWidthUploadRowByRow) {
  gl();
  TempDir dir;
  // The row lengths are 9, 9, 15, 21, 3 and 18 bytes. An upload that assumes rows padded to 4
  // bytes would start the second row of the 3 by 5 picture at byte 12 instead of 9, and its colour
  // would no longer be uniform.
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{3, 5}, {3, 3}, {5, 3}, {7, 6}, {1, 3}, {6, 5}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    writeFixture(dir.file("odd.png"), rowStriped(width, height));
    const auto [id, out] = genTextureCapturingOutput(dir.file("odd.png"));
    ASSERT_NE(id, 0u);
    const TextureImage texture = readTexture(id, 3);
    ASSERT_GT(texture.width, 0);
    // At least two rows are needed, because the last check compares the bottom row with the top
    // one.
    ASSERT_GT(texture.height, 1);
    // For a height of 5 the bottom row has red 170 and the top row red 10. Blending cannot leave
    // that range, so the checks below hold for whatever size the scaling picks, without expecting
    // exact values.
    const Rgb bottom = rowColour(height - 1);
    const Rgb top = rowColour(0);
    for (int row = 0; row < texture.height; ++row) {
      const std::uint8_t* first = &texture.pixels[static_cast<std::size_t>(row * texture.width * 3)];
      for (int x = 0; x < texture.width; ++x) {
        const std::uint8_t* p = first + x * 3;
        EXPECT_EQ((Rgb{p[0], p[1], p[2]}), (Rgb{first[0], first[1], first[2]})) << "texture row " << row << " column " << x;
      }
      EXPECT_GE(first[0], top[0]) << "texture row " << row;
      EXPECT_LE(first[0], bottom[0]) << "texture row " << row;
    }
    // Compares the red of the first pixel in the buffer with the red of the last one. Red grows
    // towards the bottom of the picture, so the first has to be larger.
    EXPECT_GT(texture.pixels[0], texture.pixels[texture.pixels.size() - 3]) << "the bottom row comes first";
  }
}

// Names not ending in exactly ".png" go through OpenCV, which reads colour as three
// channels whatever the file holds: a picture with alpha then uploads as RGB.
TEST(GenTexture, OtherNamesTakeTheColourFallbackFlippedBottomRowFirst) {
  // MAHJONG_OPENCV is set when the tests are built. Without the module these names have no reader,
  // so the success cases could not pass.
  if (!MAHJONG_OPENCV) GTEST_SKIP() << "built without the OpenCV picture module";
  gl();
  TempDir dir;
  // OpenCV holds colour pixels as blue, green, red. Since the three channels differ, the
  // comparison below also proves that they are put back in RGB order. Both alphas are 255, so
  // dropping them does not change a colour.
  const PngFixture withAlpha{1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{10, 20, 30, 255}, {40, 50, 60, 255}}};
  for (const char* name : {"capital.PNG", "noextension", "other.Png"}) {
    SCOPED_TRACE(name);
    writeFixture(dir.file(name), withAlpha);
    const auto [id, out] = genTextureCapturingOutput(dir.file(name));
    ASSERT_NE(id, 0u);
    EXPECT_EQ(out, "");
    const TextureImage texture = readTexture(id, 3);
    EXPECT_EQ(texture.internalFormat, GL_RGB);
    EXPECT_EQ(texture.pixels, (Bytes{40, 50, 60, 10, 20, 30}));
  }
  const auto [id, out] = genTextureCapturingOutput(dir.file("missing.PNG"));
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(out, "cannot find " + dir.file("missing.PNG") + " \n");
  // The file starts like a bitmap but holds no picture, so the failure comes from the reader and
  // not from the file being absent. Only the id is checked here.
  writeFile(dir.file("broken.bmp"), "BM not really");
  EXPECT_EQ(genTextureCapturingOutput(dir.file("broken.bmp")).first, 0u);
}

// ---- Bounds ---------------------------------------------------------------------

// Two colours in vertical halves, or a checker of single black and white pixels.
PngFixture halves(int width, int height, int interlace = PNG_INTERLACE_NONE) {
  // The split is at width / 2 rounded down, so a picture one pixel wide is entirely blue. In an
  // even width the edge lies between two pixels, and scaling by a whole factor keeps it sharp:
  // 1024 pixels split at 512 become 256 split at 128.
  PngFixture f{width, height, PNG_COLOR_TYPE_RGB, 8, {}, {}, {}, interlace};
  Bytes row;
  for (int x = 0; x < width; ++x) {
    const Bytes pixel = x < width / 2 ? Bytes{200, 0, 0} : Bytes{0, 0, 200};
    row.insert(row.end(), pixel.begin(), pixel.end());
  }
  f.rows.assign(static_cast<std::size_t>(height), row);
  return f;
}
// Neighbours differ in both directions, so any 2 by 2 block holds two black and two white pixels.
// Their mean is 127.5, which the test that halves this picture expects as 128.
PngFixture checker(int width, int height) {
  PngFixture f{width, height, PNG_COLOR_TYPE_GRAY, 8, {}};
  for (int y = 0; y < height; ++y) {
    Bytes row;
    for (int x = 0; x < width; ++x) row.push_back((x + y) % 2 ? 255 : 0);
    f.rows.push_back(row);
  }
  return f;
}

// The sizes come from one factor for both sides, the larger of the two that the bounds ask for. A
// picture of 512x2048 needs 2 by width and 4 by height, so it becomes 128x512. A side never drops
// below 1: 8192x2 is divided by 32, which leaves 256 and a sixteenth of a pixel, delivered as
// 256x1.
struct ScaleCase {
  const char* name;
  PngFixture png;
  int width, height;  // what the decoder delivers within 256x512
};

// Scaling by whole factors keeps flat areas exact and averages a checker to grey.
TEST(LoadPngImageWithin, ScalesBigPicturesDownKeepingTheirAspect) {
  TempDir dir;
  for (const ScaleCase& c : std::vector<ScaleCase>{
           {"fits as it is", halves(4, 8), 4, 8},
           {"exactly the bound", halves(256, 512), 256, 512},
           {"tall, height bound", halves(512, 2048), 128, 512},
           {"wide, width bound", halves(1024, 64), 256, 16},
           {"one pixel wide stays one", halves(1, 2048), 1, 512},
           {"interlaced", halves(1024, 1024, PNG_INTERLACE_ADAM7), 256, 256},
           {"checker", checker(512, 512), 256, 256},
           {"as large as allowed", halves(8192, 2), 256, 1},
       }) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("big.png");
    writeFixture(path, c.png);
    int width = 0, height = 0, fileWidth = 0, fileHeight = 0;
    // Starts true although no case has alpha, so the decoder must set it itself.
    bool hasAlpha = true;
    std::unique_ptr<unsigned char[]> data;
    ASSERT_TRUE(TextureApp::LoadPngImageWithin(path.c_str(), TextureApp::kMaxTextureWidth,
                                               TextureApp::kMaxTextureHeight, width, height, hasAlpha, data,
                                               fileWidth, fileHeight));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(fileWidth, c.png.width);
    EXPECT_EQ(fileHeight, c.png.height);
    EXPECT_FALSE(hasAlpha);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = data.get() + (static_cast<std::size_t>(y) * width + x) * 3;
        const Rgb got{p[0], p[1], p[2]};
        // The checker has its own expectation because every output pixel mixes four input pixels.
        // The halves must come through exactly, since no output pixel covers both colours. A
        // result one pixel wide is judged by its size alone.
        if (std::string(c.name) == "checker") {
          ASSERT_EQ(got, (Rgb{128, 128, 128})) << x << "," << y;
        } else if (width > 1) {
          ASSERT_EQ(got, x < width / 2 ? (Rgb{200, 0, 0}) : (Rgb{0, 0, 200})) << x << "," << y;
        }
      }
    }
  }
}

// A texture for the table is at most 256x512 whatever the file holds, by either
// reader, with one line naming the picture; pictures beyond 8192 a side are refused.
TEST(GenTexture, ScalesBigPicturesDownAndRefusesHugeOnesByEitherReader) {
  if (!MAHJONG_OPENCV) GTEST_SKIP() << "built without the OpenCV picture module";
  gl();
  TempDir dir;
  // An empty scaledTo means that the picture fits and nothing may be printed. The size and the
  // loads flag are separate because a refused picture has no texture to measure.
  struct Case {
    const char* name;
    PngFixture png;
    bool loads;
    int width, height;  // the texture's level 0 (GLU makes sides powers of two)
    std::string scaledTo;
  };
  // The same square picture and the same oversized one run under both spellings of the ending,
  // which choose the reader. Both readers must therefore agree on bound, size and message. The
  // 1024x2048 picture divides by 4 into 256x512, the full bound.
  for (const Case& c : std::vector<Case>{
           {"small.png", halves(4, 8), true, 4, 8, ""},
           {"square.png", halves(600, 600), true, 256, 256, "256x256"},
           {"tall.png", halves(1024, 2048), true, 256, 512, "256x512"},
           {"square.PNG", halves(600, 600), true, 256, 256, "256x256"},
           {"wide.png", halves(TextureApp::kMaxPictureSide + 1, 1), false, 0, 0, ""},
           {"wide.PNG", halves(TextureApp::kMaxPictureSide + 1, 1), false, 0, 0, ""},
       }) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    writeFixture(path, c.png);
    // The note about scaling goes to standard error and the line about a failed load to standard
    // output, so both are captured, one inside the other. For a refused picture the error text is
    // not checked.
    testing::internal::CaptureStderr();
    const auto [id, out] = genTextureCapturingOutput(path);
    const std::string err = testing::internal::GetCapturedStderr();
    if (!c.loads) {
      EXPECT_EQ(id, 0u);
      EXPECT_EQ(out, "cannot find " + path + " \n");
      continue;
    }
    ASSERT_NE(id, 0u);
    const TextureImage texture = readTexture(id, 3);
    EXPECT_EQ(texture.width, c.width);
    EXPECT_EQ(texture.height, c.height);
    if (c.scaledTo.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err, "mahjong-replay: " + path + " is " + std::to_string(c.png.width) + "x" +
                         std::to_string(c.png.height) + "; scaled down to " + c.scaledTo + "\n");
    }
  }
}

// A FIFO or a device under a picture's name would block the read or never end.
TEST(GenTexture, OpensOnlyRegularFiles) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo.bmp").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.file("zero.png"));
  fs::create_directory(dir.file("folder.png"));
  // The default action of the alarm signal ends the whole test process, so 60 seconds is the limit
  // for the entire loop. It has to be cancelled after the loop, or it would strike during a later
  // test.
  alarm(60);  // a read that blocks fails the test instead of hanging it
  for (const char* name : {"fifo.png", "fifo.bmp", "zero.png", "folder.png"}) {
    SCOPED_TRACE(name);
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::unique_ptr<unsigned char[]> data;
    testing::internal::CaptureStderr();
    // The direct decoder is tried on the names it serves. GenTexture gets all four, so the FIFO
    // with the other ending covers the second way to read a picture.
    if (std::string(name).ends_with(".png")) {
      EXPECT_FALSE(TextureApp::LoadPngImage(dir.file(name).c_str(), width, height, hasAlpha, data));
    }
    const auto [id, out] = genTextureCapturingOutput(dir.file(name));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(out, "cannot find " + dir.file(name) + " \n");
  }
  alarm(0);
}

// ---- Finding the pictures -------------------------------------------------------

TEST(FindPictureFolder, TakesTheFirstFolderThatHoldsTheFirstPicture) {
  TempDir dir;
  // The folders a and fifo must be passed over for different reasons: a holds a picture of another
  // name, and fifo holds the right name on something that is no regular file. The directory made
  // below under the picture's name is the third kind.
  for (const char* folder : {"a", "b", "c", "fifo", "folder"}) fs::create_directory(dir.file(folder));
  writeSolid(dir.file("b/0A.png"), {1, 2, 3});
  writeSolid(dir.file("c/0A.png"), {1, 2, 3});
  writeSolid(dir.file("a/north.png"), {1, 2, 3});  // another picture does not count
  ASSERT_EQ(mkfifo(dir.file("fifo/0A.png").c_str(), 0600), 0);
  fs::create_directory(dir.file("folder/0A.png"));
  // Candidates carry a trailing slash, and the chosen one is expected back in the same form, ready
  // to have a file name appended.
  const auto folder = [&](const char* name) { return dir.file(name) + "/"; };
  struct Case {
    const char* name;
    std::vector<std::string> candidates;
    std::string chosen;
    bool found;
  };
  for (const Case& c : std::vector<Case>{
           {"first holds it", {folder("b"), folder("c")}, folder("b"), true},
           {"a later one holds it", {folder("a"), folder("c")}, folder("c"), true},
           {"a FIFO or a folder is no picture", {folder("fifo"), folder("folder"), folder("c")}, folder("c"), true},
           {"none holds it: the first", {folder("a"), folder("fifo")}, folder("a"), false},
       }) {
    SCOPED_TRACE(c.name);
    const TextureApp::PictureFolder found = TextureApp::findPictureFolder(c.candidates);
    EXPECT_EQ(found.path, c.chosen);
    EXPECT_EQ(found.found, c.found);
    // The list of searched folders is the full list of candidates even if the first one matched. A
    // message about missing pictures can then name every place.
    EXPECT_EQ(found.searched, c.candidates);
  }
}

TEST(PictureFolderCandidates, PutAUserFolderFirstThenTheWorkingFolderThenBesideTheProgram) {
  const fs::path program = fs::read_symlink("/proc/self/exe");
  // Two levels up from the executable: for /x/bin/tests the root is /x. The expectation therefore
  // holds wherever the tests were built.
  const std::string root = program.parent_path().parent_path().string();
  const std::vector<std::string> beside = {"../assets/texture/", root + "/assets/texture/",
                                           root + "/share/mahjong-replay/texture/"};
  EXPECT_EQ(TextureApp::pictureFolderCandidates(), beside);
  // The user's folder is put in front and the others stay as they were. It gives the same list
  // with or without its trailing slash, so no doubled slash comes out.
  std::vector<std::string> withUser = beside;
  withUser.insert(withUser.begin(), "/my/tiles/");
  EXPECT_EQ(TextureApp::pictureFolderCandidates("/my/tiles"), withUser);
  EXPECT_EQ(TextureApp::pictureFolderCandidates("/my/tiles/"), withUser);
}

// ---- Loading all pictures -------------------------------------------------------

// Runs in the working folder <temp>/run, so the pictures are in <temp>/assets/texture.
// The pictures are decoded ahead on a worker, as the program does, and the paint's
// loading still reports and uploads them in the catalogue's order.
TEST(InitTexture, LoadsThePicturesOnceAndReportsEachMissingOneByItsPath) {
  gl();
  TempDir dir;
  fs::create_directories(dir.path() / "assets" / "texture");
  fs::create_directories(dir.path() / "run");
  writeSolid(dir.file("assets/texture/0A.png"), {255, 0, 0});
  writeSolid(dir.file("assets/texture/north.png"), {0, 0, 255});
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path() / "run");
  TextureApp::pictures().clear();
  TextureApp::preloadPictures();
  TextureApp::preloadPictures();  // a second call starts nothing

  testing::internal::CaptureStdout();
  TextureApp::initTextures();
  std::fflush(stdout);
  const std::string first = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  TextureApp::initTextures();
  std::fflush(stdout);
  const std::string second = testing::internal::GetCapturedStdout();
  fs::current_path(previous);

  std::string expected;
  for (std::string_view name : pictures::names()) {
    if (name != "0A" && name != "north") expected += "cannot find ../assets/texture/" + std::string(name) + ".png \n";
  }
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, "");
  std::vector<std::string> missing;
  for (std::string_view name : pictures::names()) {
    if (name != "0A" && name != "north") missing.emplace_back(name);
  }
  EXPECT_EQ(TextureApp::missingPictureNames(), missing);
  EXPECT_EQ(TextureApp::pictures().size(), pictures::kCount);
  const std::uint32_t red = TextureApp::pictures().find("0A");
  const std::uint32_t blue = TextureApp::pictures().find("north");
  EXPECT_NE(red, 0u);
  EXPECT_NE(blue, 0u);
  EXPECT_NE(red, blue);
  EXPECT_EQ(TextureApp::pictures().find("1A"), 0u);
  const Bytes bluePixels = readTexture(blue, 3).pixels;
  EXPECT_EQ(Bytes(bluePixels.begin(), bluePixels.begin() + 3), (Bytes{0, 0, 255}));
}

// ---- The table on OpenGL --------------------------------------------------------

// Every picture a solid colour of its own, told apart by its red value.
Rgb pictureColour(std::size_t index) { return {20 + 4 * static_cast<int>(index), 90, 160}; }

class TableFrame : public ::testing::Test {
 public:
  // Must equal the side of the shared context made by gl(), since the pixel offsets below are
  // computed from it.
  static constexpr int kSide = 400;

  void SetUp() override {
    gl();
    TextureApp::pictures().clear();
    const auto& names = pictures::names();
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string path = dir_.file(std::string(names[i]) + ".png");
      writeSolid(path, pictureColour(i));
      const std::uint32_t id = TextureApp::GenTexture(path.c_str());
      ASSERT_NE(id, 0u);
      TextureApp::pictures().set(names[i], id);
      colourOf_[id] = pictureColour(i);
    }
  }

  // Paints one frame of the table as the window does and keeps its pixels.
  void paint(Subject& subject) {
    GlCanvas canvas;
    ScopedCanvas scoped(canvas);
    beginFrame(canvas);
    drawTable(subject, TableView{}, CueFacts{}, TextureApp::pictures());
    pixels_ = gl().readPixels();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // The colour at view point (x, y) of the last frame.
  Rgb at(double x, double y) const {
    // View coordinates run from 0 to 100 with y upwards, while pixel rows count from the top. A y
    // of 99.9 gives row 0 and a y of 0.1 gives row 399. An x of 100 or a y of 0 would fall just
    // outside the picture, so callers have to stay inside those edges.
    const int column = static_cast<int>(x / 100 * kSide);
    const int row = static_cast<int>((100 - y) / 100 * kSide);
    const std::uint8_t* p = &pixels_[static_cast<std::size_t>((row * kSide + column) * 4)];
    return {p[0], p[1], p[2]};
  }
  // The colour at a point of a seat's frame: the bottom seat's frame turned about the
  // middle of the table a quarter turn per position.
  Rgb atSeat(int position, double x, double y) const {
    // The bottom seat's frame starts at view point (8, 8). The wind marker at (42, 33.5) is at
    // (50, 41.5) for position 0, and the quarter turns take it to (58.5, 50), (50, 58.5) and
    // (41.5, 50). Coordinates may be negative, as for the action picture below the frame.
    double vx = 8 + x;
    double vy = 8 + y;
    for (int i = 0; i < position; ++i) {
      // The old vx is kept because the next line overwrites it before it is needed for vy.
      const double turned = vx;
      vx = 100 - vy;
      vy = turned;
    }
    return at(vx, vy);
  }
  // Throws for an id that no loaded picture has, including 0, so a seat that names an unknown
  // texture ends the test at once.
  Rgb colour(std::uint32_t id) const { return colourOf_.at(id); }

  TempDir dir_;
  std::map<std::uint32_t, Rgb> colourOf_;
  Bytes pixels_;
};

// The colour of an empty place. No picture has it, since the tile colours keep green at 90 and
// blue at 160.
const Rgb kWhite{255, 255, 255};

// A copy of what a seat should show, taken before painting, because a frame uses up the drawn tile
// and the action picture in the player. Discards are split into those that must be visible and a
// count of those another seat took.
struct SeatSnapshot {
  int position;
  std::uint32_t wind;
  std::vector<std::uint32_t> hand, door, bonus, visibleDiscards;
  std::uint32_t drawn, action;
  std::size_t takenDiscards;
};

// The picture id of a tile in the pictures table: 0 for unknown, kNone for none.
std::uint32_t pictureOf(tiles::Tile t) {
  if (t.isNone()) return pictures::kNone;
  return t.isKind() ? TextureApp::pictures().find(t.code()) : 0;
}

SeatSnapshot snapshot(const Player& p) {
  static const std::array<const char*, 4> winds{"east", "south", "west", "north"};
  SeatSnapshot s{p.position, TextureApp::pictures().find(winds[static_cast<std::size_t>(p.wind) & 3u]), {}, {}, {}, {},
                 pictureOf(p.drawn), pictures::kNone, 0};
  if (p.action != Player::Action::kNone) s.action = TextureApp::pictures().find(actionPictureName(p.action));
  for (const tiles::Tile t : p.hand) s.hand.push_back(pictureOf(t));
  for (const tiles::Tile t : p.bonus) s.bonus.push_back(pictureOf(t));
  // The meld row as drawn: each meld's tiles (a concealed kong face down at both ends),
  // then a gap, kNone.
  for (const Player::Meld& meld : p.melds) {
    for (std::size_t i = 0; i < meld.size(); ++i) {
      const bool faceDown = meld.kind == Player::MeldKind::kConcealedKong && (i == 0 || i + 1 == meld.size());
      s.door.push_back(faceDown ? TextureApp::pictures().find("back")
                                : pictureOf(meld.kind == Player::MeldKind::kChow ? meld.tiles[i] : meld.face()));
    }
    s.door.push_back(pictures::kNone);
  }
  for (const Player::Discard& d : p.discards) {
    if (d.taken) {
      ++s.takenDiscards;
    } else {
      s.visibleDiscards.push_back(pictureOf(d.tile));
    }
  }
  return s;
}

// Checks every picture of one seat at the centre of the quad the layout gives it.
void expectSeatDrawn(const TableFrame& frame, const SeatSnapshot& s) {
  SCOPED_TRACE("position " + std::to_string(s.position));
  const int p = s.position;
  EXPECT_EQ(frame.atSeat(p, 42, 33.5), frame.colour(s.wind)) << "wind marker";
  const double handStart = 3.5 * (19 - static_cast<double>(s.hand.size()));
  for (std::size_t k = 0; k < s.hand.size(); ++k) {
    EXPECT_EQ(frame.atSeat(p, handStart + 3.5 * k + 1.75, 3.5), frame.colour(s.hand[k])) << "hand tile " << k;
  }
  if (s.drawn != pictures::kNone) {
    EXPECT_EQ(frame.atSeat(p, 71.75, 3.5), frame.colour(s.drawn)) << "drawn tile";
  } else {
    EXPECT_EQ(frame.atSeat(p, 71.75, 3.5), kWhite) << "no drawn tile";
  }
  if (s.action != pictures::kNone) {
    EXPECT_EQ(frame.atSeat(p, 25.5, -4.5), frame.colour(s.action)) << "action picture";
  } else {
    EXPECT_EQ(frame.atSeat(p, 25.5, -4.5), kWhite) << "no action picture";
  }
  for (std::size_t j = 0; j < s.bonus.size(); ++j) {
    EXPECT_EQ(frame.atSeat(p, 10 + 2.0 * j + 1, 12), frame.colour(s.bonus[j])) << "bonus tile " << j;
  }
  double x = 10 + 2.0 * (s.bonus.size() + 1);
  for (std::size_t j = 0; j < s.door.size(); ++j) {
    if (s.door[j] == pictures::kNone) {
      x += 0.72;
      continue;
    }
    EXPECT_EQ(frame.atSeat(p, x + 1.2, 12.4), frame.colour(s.door[j])) << "meld tile " << j;
    x += 2.4;
  }
  std::size_t slot = 0;
  for (; slot < s.visibleDiscards.size(); ++slot) {
    EXPECT_EQ(frame.atSeat(p, 24 + 3.0 * (slot % 9) + 1.5, 24 - 6.0 * (slot / 9) + 3), frame.colour(s.visibleDiscards[slot]))
        << "discard " << slot;
  }
  EXPECT_EQ(frame.atSeat(p, 24 + 3.0 * (slot % 9) + 1.5, 24 - 6.0 * (slot / 9) + 3), kWhite) << "after the discards";
}

std::unique_ptr<Subject> loadTwoHands() {
  auto subject = std::make_unique<Subject>("two_hands.csv", readFile(std::string(TEST_DATA_DIR) + "/two_hands.csv"));
  std::ostringstream quiet;
  subject->setSummaryStream(quiet);
  return subject;
}

// Five steps into the first hand: draws, discards, a discard taken by a pong, bonus
// tiles and a meld; each seat is given a drawn tile and an action picture as well, so
// that the one-shot pictures are seen at all four positions.
TEST_F(TableFrame, EveryPictureLandsWhereTheLayoutPutsItAtAllFourPositions) {
  auto subject = loadTwoHands();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(subject->run());
  for (const auto& player : subject->players) {
    player->drawTile("7F");
    if (player->action == Player::Action::kNone) player->action = Player::Action::kSelfDrawnWin;
  }
  std::vector<SeatSnapshot> seats;
  for (const auto& player : subject->players) seats.push_back(snapshot(*player));
  std::size_t taken = 0, melds = 0, bonus = 0;
  for (const SeatSnapshot& s : seats) {
    taken += s.takenDiscards;
    melds += s.door.size();
    bonus += s.bonus.size();
  }
  ASSERT_GT(taken, 0u) << "the log's pong takes a discard";
  ASSERT_GT(melds, 0u);
  ASSERT_GT(bonus, 0u);
  ASSERT_EQ(seats[2].action, TextureApp::pictures().find("pon"));

  paint(*subject);
  for (const SeatSnapshot& s : seats) expectSeatDrawn(*this, s);
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{50, 50}, {2, 2}, {98, 98}, {2, 98}, {98, 2}, {50, 22}}) {
    EXPECT_EQ(at(x, y), kWhite) << "nothing is drawn at " << x << "," << y;
  }

  // A paint changes nothing: the next one draws the same.
  paint(*subject);
  for (const SeatSnapshot& s : seats) expectSeatDrawn(*this, s);

  // The next step ends them: the pong's seat discards, and no seat shows a one-shot.
  ASSERT_TRUE(subject->run());
  paint(*subject);
  for (const auto& player : subject->players) {
    const SeatSnapshot s = snapshot(*player);
    EXPECT_EQ(s.drawn, pictures::kNone);
    EXPECT_EQ(s.action, pictures::kNone);
    expectSeatDrawn(*this, s);
  }
}

TEST_F(TableFrame, BeforeTheFirstHandEachSeatShowsOnlyItsWind) {
  Subject subject("empty.csv", "");
  paint(subject);
  EXPECT_EQ(at(50, 41.5), colour(TextureApp::pictures().find("east")));
  std::size_t coloured = 0;
  for (std::size_t i = 0; i < pixels_.size(); i += 4) coloured += Rgb{pixels_[i], pixels_[i + 1], pixels_[i + 2]} != kWhite;
  EXPECT_GT(coloured, 0u);
  EXPECT_LT(coloured, static_cast<std::size_t>(kSide * kSide / 100)) << "only the small wind marker";
}

// The textures belong to the context that loaded them: released before it goes, they
// are loaded again, with the same pictures, in the context current at the next load.
TEST(InitTexture, TexturesAreReleasedWithTheirContextAndLoadedAgainInTheNext) {
  gl();
  TempDir dir;
  fs::create_directories(dir.path() / "assets" / "texture");
  fs::create_directories(dir.path() / "run");
  writeSolid(dir.file("assets/texture/0A.png"), {255, 0, 0});
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path() / "run");
  // Whatever an earlier test loaded in this process goes first.
  TextureApp::releaseTextures();
  TextureApp::pictures().clear();
  testing::internal::CaptureStdout();
  TextureApp::initTextures();
  std::fflush(stdout);
  testing::internal::GetCapturedStdout();
  const std::uint32_t first = TextureApp::pictures().find("0A");
  if (first == 0) fs::current_path(previous);
  ASSERT_NE(first, 0u);
  EXPECT_TRUE(glIsTexture(first));
  EXPECT_TRUE(TextureApp::texturesAreLoaded());

  TextureApp::releaseTextures();
  EXPECT_FALSE(glIsTexture(first)) << "the texture is deleted in its context";
  EXPECT_EQ(TextureApp::pictures().find("0A"), 0u);
  EXPECT_FALSE(TextureApp::texturesAreLoaded());
  EXPECT_TRUE(TextureApp::missingPictureNames().empty());

  std::string error;
  auto next = OffscreenContext::create(16, 16, error);
  if (!next) fs::current_path(previous);
  ASSERT_TRUE(next) << error;
  testing::internal::CaptureStdout();
  TextureApp::initTextures();
  std::fflush(stdout);
  testing::internal::GetCapturedStdout();
  fs::current_path(previous);
  const std::uint32_t again = TextureApp::pictures().find("0A");
  ASSERT_NE(again, 0u);
  EXPECT_TRUE(glIsTexture(again));
  const Bytes pixels = readTexture(again, 3).pixels;
  EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 3), (Bytes{255, 0, 0}));
  EXPECT_EQ(TextureApp::missingPictureNames().size(), pictures::kCount - 1);
  TextureApp::releaseTextures();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  next.reset();
  gl();
}

// Modules are opened by absolute path only, beside the program or where an installed
// program keeps them; a bare name would also be looked for in LD_LIBRARY_PATH.
TEST(ProgramModule, IsLookedForOnlyBesideTheProgramOrInItsInstalledLibraryFolder) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string folder = self.parent_path().string() + "/";
  EXPECT_EQ(programModuleCandidates("libexample.so"),
            (std::vector<std::string>{folder + "libexample.so", folder + "../lib/mahjong-replay/libexample.so"}));
  std::string error;
  // The C library is already loaded and does have malloc, so a lookup by the bare name would
  // succeed. A null result together with the message shows that the two absolute paths alone were
  // tried.
  EXPECT_EQ(programModuleSymbol("libc.so.6", "malloc", error), nullptr) << "a system library by its bare name";
  EXPECT_EQ(error, "cannot find " + folder + "libc.so.6 or " + folder + "../lib/mahjong-replay/libc.so.6");
}

// What the context was left in by whatever drew in it before (the toolkit, another
// widget, a test): the next frame must not show any of it.
struct LeftState {
  // The action runs with the context current, right before a frame is painted, and may leave any
  // state behind as long as the end of the loop below puts it back.
  std::string name;
  std::function<void()> leave;
};

TEST_F(TableFrame, AFrameLooksTheSameWhateverStateTheContextWasLeftIn) {
  auto subject = loadTwoHands();
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(subject->run());
  // The one-shot pictures are consumed by the first paint; compare later frames.
  paint(*subject);
  paint(*subject);
  // Taken from a second frame, so the reference and every later frame show the same state of the
  // game, and a difference can come from the context alone.
  const Bytes clean = pixels_;
  for (const LeftState& c : std::vector<LeftState>{
           {"a depth test that passes nothing",
            [] {
              glEnable(GL_DEPTH_TEST);
              glDepthFunc(GL_NEVER);
            }},
           {"lighting without lights", [] { glEnable(GL_LIGHTING); }},
           {"textures modulating a black colour",
            [] {
              glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
              glColor3f(0, 0, 0);
            }},
           {"blending that adds nothing",
            [] {
              glEnable(GL_BLEND);
              glBlendFunc(GL_ZERO, GL_ZERO);
            }},
           {"culling every face", [] {
              glEnable(GL_CULL_FACE);
              glCullFace(GL_FRONT_AND_BACK);
            }},
       }) {
    SCOPED_TRACE(c.name);
    c.leave();
    paint(*subject);
    // Compared with == inside EXPECT_TRUE because the frame has 640000 bytes, which a failing
    // EXPECT_EQ would try to print.
    EXPECT_TRUE(pixels_ == clean) << "the frame differs from one drawn in a fresh context";
    // All cases run in the one shared context. Without this reset a state left by one case would
    // still be set in the next, and a failure would be blamed on the wrong one.
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor3f(1, 1, 1);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
  }
}

// A picture magnified with linear filtering, sampled near its top edge: the edge is
// clamped, so none of the bottom edge bleeds into it.
TEST_F(TableFrame, APictureSampledAtItsEdgeShowsNothingOfTheOppositeEdge) {
  const std::string path = dir_.file("halves.png");
  // The first row is the top of the picture, so red belongs to v near 1 and blue to v near 0.
  const Bytes red = {200, 0, 0, 200, 0, 0};
  const Bytes blue = {0, 0, 200, 0, 0, 200};
  writeFixture(path, {2, 2, PNG_COLOR_TYPE_RGB, 8, {red, blue}});
  const std::uint32_t id = TextureApp::GenTexture(path.c_str());
  ASSERT_NE(id, 0u);
  GlCanvas canvas;
  beginFrame(canvas);
  canvas.setTexturing(true);
  canvas.bindTexture(id);
  // Each corner is x, y, u, v, and the picture covers the whole view. With only two rows of
  // texels, a point at v = 0.999 lies beyond the middle of the last row. If the texture repeated,
  // linear filtering would mix in about half of the opposite row there.
  canvas.quad({{{0, 0, 0, 0}, {100, 0, 1, 0}, {100, 100, 1, 1}, {0, 100, 0, 1}}});
  canvas.setTexturing(false);
  pixels_ = gl().readPixels();
  EXPECT_EQ(at(50, 99.9), (Rgb{200, 0, 0})) << "top edge";
  EXPECT_EQ(at(50, 0.1), (Rgb{0, 0, 200})) << "bottom edge";
  glDeleteTextures(1, &id);
}

#ifndef NDEBUG
// An OpenGL error raised while the table is drawn stops a debug build where it is seen.
TEST(GlCanvasContract, AnOpenGlErrorStopsADebugBuild) {
  // In this style the child process runs the test program again from the start instead of going on
  // from a copy of this process, which may by then have threads of the OpenGL driver.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The context is made inside the statement because it is needed in the child. 0x1234 is no valid
  // matrix mode. OpenGL merely records such an error until it is asked for, so it is beginFrame
  // that has to notice it and stop the process with the message.
  EXPECT_DEATH(
      {
        gl();
        GlCanvas canvas;
        glMatrixMode(0x1234);
        beginFrame(canvas);
      },
      "OpenGL error");
}
#endif

// ---- The --render command -------------------------------------------------------

using RunResult = run_program::Outcome;

// Runs the program in `dir`/run with the arguments as a shell fragment.
RunResult runProgram(const TempDir& dir, const std::string& arguments, const std::string& environment = "",
                     const std::string& program = MAHJONG_REPLAY) {
  fs::create_directories(dir.path() / "run");
  // The environment text stands directly before the program, so it can be a variable setting, a
  // command such as "umask 027 &&", "timeout 60" or the front of a pipe. The redirections belong
  // to the program. The paths are in single quotes and so must not contain one themselves.
  const std::string command = "cd '" + dir.file("run") + "' && " + environment + " '" + program + "' " + arguments +
                              " >'" + dir.file("stdout") + "' 2>'" + dir.file("stderr") + "'";
  return run_program::run(command, dir.file("stdout"), dir.file("stderr"));
}

class RenderCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "assets" / "texture");
    const auto& names = pictures::names();
    for (std::size_t i = 0; i < names.size(); ++i) {
      writeSolid(dir_.file("assets/texture/" + std::string(names[i]) + ".png"), pictureColour(i));
    }
    fs::copy_file(std::string(TEST_DATA_DIR) + "/two_hands.csv", dir_.file("game.csv"));
  }
  TempDir dir_;
};

TEST_F(RenderCommand, WritesThePositionAsAPngOfTheAskedSize) {
  const std::string log = readFile(dir_.file("game.csv"));
  struct Case {
    std::string arguments;
    int width, height;
  };
  for (const Case& c : std::vector<Case>{{"", 584, 563}, {"--size 200x100", 200, 100}, {"--hand 2 --size 64x48", 64, 48},
                                         {"--hand 1 --turn 2 --size 300x300", 300, 300}}) {
    SCOPED_TRACE(c.arguments);
    // Removed first, so that the picture of the case before cannot pass for this one's.
    fs::remove(dir_.file("out.png"));
    const RunResult r = runProgram(dir_, "--render ../out.png " + c.arguments + " ../game.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::unique_ptr<unsigned char[]> data;
    ASSERT_TRUE(TextureApp::LoadPngImage(dir_.file("out.png").c_str(), width, height, hasAlpha, data));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_TRUE(hasAlpha);
    // The centre of the table is white; the bottom seat's first of 16 hand tiles is
    // "0A" in the log's first hand (rows are bottom first: y 11.5 of 100).
    const auto pixel = [&](double x, double y) {
      // The decoder delivers the bottom row first, so y is not turned round as it is for a frame
      // read from the context. In the default size of 584x563 the point (20.25, 11.5) is column
      // 118 of row 64.
      const unsigned char* p = data.get() + (static_cast<int>(y / 100 * height) * width + static_cast<int>(x / 100 * width)) * 4;
      return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(50, 50), kWhite);
    if (c.arguments.empty()) {
      EXPECT_EQ(pixel(20.25, 11.5), pictureColour(0));
    }
  }
  EXPECT_EQ(readFile(dir_.file("game.csv")), log) << "the log is never written";
  // A relative output path counts from the working folder, so "../out.png" must not end up inside
  // run.
  EXPECT_EQ(fs::exists(dir_.file("run/out.png")), false);
}

TEST_F(RenderCommand, BadArgumentsExitWithStatusTwoAndSayWhatIsWrong) {
  // Two more names for the log. Their paths differ from the log's, so the refusal has to rest on
  // the files being the same and not on comparing text.
  fs::create_symlink("game.csv", dir_.file("link.png"));
  fs::create_hard_link(dir_.file("game.csv"), dir_.file("hardlink.png"));
  struct Case {
    std::string arguments;
    std::string message;
  };
  // The cases fix which complaint comes first and how it reads. A turn of -1 is rejected as a
  // value, while 0 is read as a number and answered with the turns the hand has. The shell turns
  // the printf fragments into a real escape or tab byte before the program sees them. Expected
  // texts that end in a line break also check that nothing follows on that line.
  for (const Case& c : std::vector<Case>{
           {"", "missing OUT.png and LOG"},
           {"../out.png", "missing LOG"},
           {"--size 10x10 ../game.csv", "the first argument must be OUT.png"},
           {"../out.png --size 10 ../game.csv", "--size needs WxH"},
           {"../out.png --size 0x10 ../game.csv", "--size needs WxH"},
           {"../out.png --size 99999x10 ../game.csv", "--size needs WxH"},
           {"../out.png --hand 0 ../game.csv", "--hand needs a hand number from 1"},
           {"../out.png --hand x ../game.csv", "--hand needs a hand number from 1"},
           {"../out.png --turn -1 ../game.csv", "--turn needs a turn number from 1"},
           {"../out.png --turn 0 ../game.csv", "--turn 0: hand 1 of ../game.csv has turns 1 to 4"},
           {"../out.png --hand 1 --hand 2 ../game.csv", "--hand given twice"},
           {"../out.png --turn 1 --turn 2 ../game.csv", "--turn given twice"},
           {"../out.png --size 10x10 --size 10x10 ../game.csv", "--size given twice"},
           {"../out.png -- ../game.csv ../other.csv", "more than one LOG given"},
           {"../out.png --", "missing LOG"},
           {"../out.txt ../game.csv", "OUT.png must end in .png, not '../out.txt'"},
           {"../link.png ../game.csv", "OUT.png is the log"},
           {"../hardlink.png ../game.csv", "OUT.png is the log"},
           {"../out.png --hand 3 ../game.csv", "--hand 3: ../game.csv has 2 hands"},
           {"../out.png --hand 1 --turn 99 ../game.csv", "--turn 99: hand 1 of ../game.csv has turns 1 to 4"},
           {"../out.png --hand", "--hand needs a value"},
           {"../out.png --frame 2 ../game.csv", "unknown option --frame"},
           // A control byte never reaches the terminal: the message stays one printable line.
           {"../out.png \"--frame$(printf '\\033')\" ../game.csv", "unknown option --frame\\x1B\n"},
           {"../out.png --size \"$(printf '1\\tx1')\" ../game.csv",
            "--size needs WxH with sides from 1 to " + std::to_string(OffscreenContext::kMaxSide) + ", not '1\\tx1'\n"},
           {"../out.png ../game.csv ../other.csv", "more than one LOG given"},
           {"../game.csv ../game.csv", "OUT.png is the log"},
       }) {
    SCOPED_TRACE(c.arguments);
    const RunResult r = runProgram(dir_, "--render " + c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("mahjong-replay --render: " + c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: mahjong-replay --render"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_.file("out.png")));
  }
  // Covers the cases that give the log as the output too: it must be byte for byte the same at the
  // end.
  EXPECT_EQ(readFile(dir_.file("game.csv")), readFile(std::string(TEST_DATA_DIR) + "/two_hands.csv"));
}

// The names in `folder` that the program made and left behind (its temporary files).
std::vector<std::string> leftovers(const fs::path& folder) {
  // A leading dot is what marks the program's temporary files here. The tests make no such names
  // themselves, and the directory iterator leaves out the entries for the folder and its parent.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

// The temporary picture is made before the log is read: every failure after that
// removes it.
TEST_F(RenderCommand, FailuresToReadWriteOrDrawExitWithStatusOne) {
  fs::copy_file(std::string(TEST_DATA_DIR) + "/empty.csv", dir_.file("empty.csv"));
  // Text that is no log, cut into "hands" at the words it happens to hold.
  std::ofstream(dir_.file("notes.txt"), std::ios::binary) << "Notes\nthe score was high\n,a,b\nscore\n";
  struct Case {
    std::string arguments;
    std::string environment;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"../out.png ../absent.csv", "", "mahjong-replay: ../absent.csv"},
           {"../out.png ../empty.csv", "", "mahjong-replay --render: ../empty.csv holds no hand: there is no position to paint"},
           {"../out.png ../notes.txt", "",
            "mahjong-replay --render: ../notes.txt holds no hand: there is no position to paint (--check: "
            "../notes.txt:1: line fits no kind of log line; dropped)"},
           {"../no/such/folder/out.png ../game.csv", "", "mahjong-replay --render: cannot write ../no/such/folder/out.png"},
           {"/proc/out.png ../game.csv", "",
            "mahjong-replay --render: cannot write /proc/out.png: cannot make a temporary file in /proc"},
           // No EGL driver at all, as on a machine without Mesa.
           {"../out.png ../game.csv", "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json",
            "mahjong-replay --render: no OpenGL available"},
       }) {
    SCOPED_TRACE(c.arguments + " " + c.environment);
    const RunResult r = runProgram(dir_, "--render " + c.arguments, c.environment);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_.file("out.png")));
    EXPECT_FALSE(fs::exists("/proc/out.png"));
    EXPECT_EQ(leftovers(dir_.path()), std::vector<std::string>{}) << "a partly written picture is left";
  }
}

// Decodes the file completely, so one that was cut short returns false, as does a picture of
// another size.
bool isPng(const std::string& path, int width = kDefaultRenderWidth, int height = kDefaultRenderHeight) {
  int w = 0, h = 0;
  bool hasAlpha = false;
  std::unique_ptr<unsigned char[]> data;
  return TextureApp::LoadPngImage(path.c_str(), w, h, hasAlpha, data) && w == width && h == height;
}

// Follows links, so the mode is that of the file a link leads to.
unsigned modeOf(const std::string& path) { return static_cast<unsigned>(fs::status(path).permissions()); }

TEST_F(RenderCommand, ReplacesARegularFileWithTheWholePictureKeepingItsMode) {
  fs::create_directories(dir_.path() / "pictures");
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::string out;          // as given
    std::string written;      // where the picture lands
    unsigned mode;
    std::string environment;
  };
  // The mode is set after writing, which makes it exact whatever umask the tests run under.
  const auto oldFile = [&](const std::string& path, fs::perms mode) {
    writeFile(path, "an older picture");
    fs::permissions(path, mode);
  };
  // A new file has to behave as if it were simply created: 0666 less umask 027 is 0640, and less
  // 022 it is 0644. The modes 0640 and 0604 of existing files are not what a usual umask of 022
  // would give, so they show that the old mode was carried over.
  for (const Case& c : std::vector<Case>{
           {"an existing file keeps its mode", [&] { oldFile(dir_.file("out.png"), fs::perms(0640)); }, "../out.png",
            dir_.file("out.png"), 0640, ""},
           {"a new file gets 0666 less the umask", [] {}, "../new.png", dir_.file("new.png"), 0640, "umask 027 &&"},
           {"a link: the file it leads to is replaced", [&] {
              oldFile(dir_.file("pictures/real.png"), fs::perms(0604));
              fs::create_symlink("pictures/real.png", dir_.file("link.png"));
            }, "../link.png", dir_.file("pictures/real.png"), 0604, ""},
           {"a link that leads to no file yet", [&] { fs::create_symlink("pictures/later.png", dir_.file("later.png")); },
            "../later.png", dir_.file("pictures/later.png"), 0644, "umask 022 &&"},
       }) {
    SCOPED_TRACE(c.name);
    c.setUp();
    const RunResult r = runProgram(dir_, "--render " + c.out + " ../game.csv", c.environment);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(isPng(c.written));
    EXPECT_EQ(modeOf(c.written), c.mode);
    // Dropping the three characters "../" gives the output's name under the temporary folder. If
    // the picture landed elsewhere, the output was a link, and it must still be one instead of
    // having been replaced by a file.
    if (c.written != dir_.file(c.out.substr(3))) {
      EXPECT_TRUE(fs::is_symlink(dir_.file(c.out.substr(3))));
    }
    // Both folders are searched because the temporary file may lie beside the link or beside the
    // file it leads to.
    EXPECT_EQ(leftovers(dir_.path()), std::vector<std::string>{});
    EXPECT_EQ(leftovers(dir_.path() / "pictures"), std::vector<std::string>{});
  }
}

// Starts the command `words` (its first word a path) in `dir`/run, its standard output
// on `out` (or the file dir/stdout when -1) and its standard error in dir/stderr.
pid_t startCommand(const TempDir& dir, std::vector<std::string> words, int out = -1) {
  fs::create_directories(dir.path() / "run");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.file("run").c_str());
  if (out >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// The program with `arguments`, started as startCommand does.
pid_t startProgram(const TempDir& dir, const std::vector<std::string>& arguments, int out = -1) {
  std::vector<std::string> words = {MAHJONG_REPLAY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return startCommand(dir, std::move(words), out);
}

// Blocks until the process ends. A process killed by a signal is expected to come out as 128 plus
// the signal's number, which the test of stop signals relies on.
int waitForExit(pid_t pid) {
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid) return -1;
  return run_program::exitStatus(raw);
}

// Output the program cannot complete goes wrong with a message; what OUT named is
// never removed.
TEST_F(RenderCommand, AnOutputThatFailsIsNeverRemoved) {
  // The link is resolved by the process that opens it, so inside the program it means the
  // program's own standard output.
  fs::create_symlink("/proc/self/fd/1", dir_.file("stdout.png"));
  struct Case {
    const char* name;
    std::string out;
    std::function<int()> standardOutput;  // a descriptor the test closes after the run
  };
  // Writes to this device fail for lack of space, so the error appears without filling a disk.
  const auto fullDevice = [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); };
  // The reading end is closed before the descriptor is handed over, so the first write fails. Such
  // a write normally also raises a signal that ends the process, but the test expects an ordinary
  // exit with status 1 and a message.
  const auto pipeNobodyReads = [] {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    ::close(ends[0]);
    return ends[1];
  };
  for (const Case& c : std::vector<Case>{
           {"a link to standard output, a full device", "../stdout.png", fullDevice},
           {"a link to standard output, a pipe nobody reads", "../stdout.png", pipeNobodyReads},
           {"standard output, a full device", "-", fullDevice},
           {"standard output, a pipe nobody reads", "-", pipeNobodyReads},
       }) {
    SCOPED_TRACE(c.name);
    const int out = c.standardOutput();
    ASSERT_GE(out, 0);
    const pid_t pid = startProgram(dir_, {"--render", c.out, "../game.csv"}, out);
    ::close(out);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForExit(pid), 1);
    const std::string err = readFile(dir_.file("stderr"));
    EXPECT_NE(err.find("mahjong-replay --render: cannot write"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_symlink(dir_.file("stdout.png")));
  }
}

// The reason a write to standard output failed is the system's, for the PNG and the GIF
// alike (giflib's own text would be "Write failed (disk full?)" for every one).
TEST_F(RenderCommand, AFailedWriteToStandardOutputSaysTheSystemsReason) {
  struct Case {
    const char* name;
    std::function<int()> standardOutput;
    std::string reason;
  };
  const auto fullDevice = [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); };
  const auto pipeNobodyReads = [] {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    ::close(ends[0]);
    return ends[1];
  };
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"--render", "-"}, std::vector<std::string>{"--animate", "-", "--hand", "1"}}) {
    for (const Case& c : std::vector<Case>{{"a full device", fullDevice, "No space left on device"},
                                           {"a pipe nobody reads", pipeNobodyReads, "Broken pipe"}}) {
      SCOPED_TRACE(mode[0] + " to " + c.name);
      const int out = c.standardOutput();
      ASSERT_GE(out, 0);
      std::vector<std::string> arguments = mode;
      arguments.push_back("../game.csv");
      const pid_t pid = startProgram(dir_, arguments, out);
      ::close(out);
      ASSERT_GT(pid, 0);
      EXPECT_EQ(waitForExit(pid), 1);
      const std::string err = readFile(dir_.file("stderr"));
      EXPECT_NE(err.find("mahjong-replay " + mode[0] + ": cannot write standard output: " + c.reason), std::string::npos)
          << err;
    }
  }
}

TEST_F(RenderCommand, ADeviceAsOutIsWrittenAndNeverRemoved) {
  const struct stat full = [] {
    struct stat info {};
    ::stat("/dev/full", &info);
    return info;
  }();
  // A separate node with the same device number stands in for /dev/full, so a program that removed
  // its output would remove just this one. The test is skipped where the call is not permitted.
  if (mknod(dir_.file("full").c_str(), S_IFCHR | 0666, full.st_rdev) != 0) GTEST_SKIP() << "mknod needs root";
  const RunResult r = runProgram(dir_, "--render ../full ../game.csv");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("mahjong-replay --render: cannot write ../full: No space left on device"), std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::is_character_file(dir_.file("full")));
  EXPECT_EQ(leftovers(dir_.path()), std::vector<std::string>{});
}

TEST_F(RenderCommand, AFullDiskLeavesTheOldPictureAsItWas) {
  const std::string small = dir_.file("small");
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=128k") != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  // The object unmounts when the test body ends, by any path. This comes before the fixture's
  // temporary folder is removed, which could not be done while something is mounted in it.
  struct Unmount {
    std::string path;
    ~Unmount() { umount(path.c_str()); }
  } unmount{small};
  // Written while there is still room, before the filler takes the rest.
  writeFile(small + "/out.png", "an older picture");
  {
    std::ofstream filler(small + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    // The flush makes each block reach the file system at once, so the loop ends at the first
    // block that does not fit. The filler is closed when the inner scope ends, but it stays in
    // place and keeps the disk full.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  const RunResult r = runProgram(dir_, "--render ../small/out.png ../game.csv");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("mahjong-replay --render: cannot write ../small/out.png"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(small + "/out.png"), "an older picture");
  EXPECT_EQ(leftovers(small), std::vector<std::string>{});
}

// Whether process `pid` holds a file it writes in `folder` that has not taken OUT's
// place yet: an unnamed one (its link reads "FOLDER/#INODE (deleted)") or a hidden
// named one.
bool holdsTemporaryIn(pid_t pid, const fs::path& folder) {
  const std::string real = fs::canonical(folder).string();
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code unreadable;
    const std::string target = fs::read_symlink(fd.path(), unreadable).string();
    if (target.rfind(real + "/#", 0) == 0 || target.rfind(real + "/.", 0) == 0) return true;
  }
  return false;
}

// Waits until `pid` holds its temporary file in `folder`; false when it never does.
bool waitForTemporary(pid_t pid, const fs::path& folder) {
  for (int i = 0; i < 2000; ++i) {
    if (holdsTemporaryIn(pid, folder)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// No core files from the signals that would dump one, while the object lives.
struct NoCoreFiles {
  NoCoreFiles() {
    getrlimit(RLIMIT_CORE, &before);
    rlimit none = before;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &none);
  }
  ~NoCoreFiles() { setrlimit(RLIMIT_CORE, &before); }
  rlimit before{};
};

// The picture is written into a file with no name until it is whole, made before the
// log is read: a log on a FIFO nobody writes holds the program there until the signal
// comes. No signal, caught or not, leaves a file behind.
TEST_F(RenderCommand, AStopSignalRemovesTheTemporaryFileAndLeavesTheOldPicture) {
  ASSERT_EQ(mkfifo(dir_.file("fifo.csv").c_str(), 0600), 0);
  const NoCoreFiles noCores;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal));
    writeFile(dir_.file("out.png"), "an older picture");
    const pid_t pid = startProgram(dir_, {"--render", "../out.png", "../fifo.csv"});
    ASSERT_GT(pid, 0);
    const bool made = waitForTemporary(pid, dir_.path());
    EXPECT_TRUE(made) << "no temporary file in the folder of out.png";
    EXPECT_EQ(leftovers(dir_.path()), std::vector<std::string>{}) << "the temporary file has a name";
    ::kill(pid, made ? signal : SIGKILL);
    EXPECT_EQ(waitForExit(pid), 128 + signal);
    EXPECT_EQ(leftovers(dir_.path()), std::vector<std::string>{});
    EXPECT_EQ(readFile(dir_.file("out.png")), "an older picture");
  }
}

// Where the file system makes no unnamed file, or /proc/self/fd is not there to give
// one a name (here hidden by an empty folder mounted over it), a named temporary file
// stands in: removed on a stop signal, renamed into place when the picture is whole.
TEST_F(RenderCommand, WithoutUnnamedFilesANamedTemporaryFileIsUsedAndRemoved) {
  fs::create_directories(dir_.path() / "empty");
  if (std::system(("unshare -m sh -c 'mount --bind " + dir_.file("empty") + " /proc/$$/fd' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "hiding /proc/self/fd needs root (unshare and mount)";
  }
  const std::vector<std::string> hidden = {"unshare", "-m", "sh", "-c",
                                           "mount --bind " + dir_.file("empty") + " /proc/$$/fd && exec \"$0\" \"$@\""};
  const auto underHidden = [&](std::vector<std::string> arguments) {
    std::vector<std::string> words = hidden;
    words.push_back(MAHJONG_REPLAY);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
  };
  ASSERT_EQ(mkfifo(dir_.file("fifo.csv").c_str(), 0600), 0);
  writeFile(dir_.file("out.png"), "an older picture");
  const pid_t pid = startCommand(dir_, underHidden({"--render", "../out.png", "../fifo.csv"}));
  ASSERT_GT(pid, 0);
  bool named = false;
  for (int i = 0; i < 2000 && !named; ++i) {
    named = !leftovers(dir_.path()).empty();
    if (!named) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(named) << "no named temporary file beside out.png: " << readFile(dir_.file("stderr"));
  ::kill(pid, named ? SIGTERM : SIGKILL);
  EXPECT_EQ(waitForExit(pid), 128 + SIGTERM);
  EXPECT_EQ(leftovers(dir_.path()), std::vector<std::string>{});
  EXPECT_EQ(readFile(dir_.file("out.png")), "an older picture");

  const pid_t whole = startCommand(dir_, underHidden({"--render", "../out.png", "../game.csv"}));
  ASSERT_GT(whole, 0);
  EXPECT_EQ(waitForExit(whole), 0) << readFile(dir_.file("stderr"));
  EXPECT_TRUE(isPng(dir_.file("out.png")));
  EXPECT_EQ(leftovers(dir_.path()), std::vector<std::string>{});
}

// A file-size limit (ulimit -f, here 512 bytes) is a write error like a full disk, also
// for standard output sent to a file: said with its reason, status 1, the old file as it
// was, nothing left behind.
TEST_F(RenderCommand, AFileSizeLimitIsAWriteError) {
  struct Case {
    std::string arguments;
    std::string out;  // the file written, as the program names it
    std::string redirect;
  };
  for (const Case& c : std::vector<Case>{
           {"--render ../out.png ../game.csv", "../out.png", ""},
           {"--animate ../out.gif --hand 1 ../game.csv", "../out.gif", ""},
           {"--render - ../game.csv", "standard output", " >../stdout.png"},
           {"--animate - --hand 1 ../game.csv", "standard output", " >../stdout.png"},
       }) {
    SCOPED_TRACE(c.arguments);
    writeFile(dir_.file("out.png"), "an older picture");
    writeFile(dir_.file("out.gif"), "an older animation");
    const RunResult r = runProgram(dir_, c.arguments + c.redirect, "ulimit -f 1 &&");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write " + c.out + ": File too large"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dir_.file("out.png")), "an older picture");
    EXPECT_EQ(readFile(dir_.file("out.gif")), "an older animation");
    EXPECT_EQ(leftovers(dir_.path()), std::vector<std::string>{});
  }
}

TEST_F(RenderCommand, ReadsTheLogOnceSoThatAFifoOrAPipeWorks) {
  ASSERT_EQ(runProgram(dir_, "--render ../expected.png ../game.csv").status, 0);
  struct Case {
    const char* name;
    std::string before;  // a shell fragment; `timeout` turns a hang into a failure
    std::string log;
  };
  // Both kinds of log can be read through a single time. In the first case cat runs in the
  // background and ends once its data is taken, so a second opening of the FIFO would wait for a
  // writer until timeout stops it.
  for (const Case& c : std::vector<Case>{
           {"a FIFO", "rm -f ../fifo.csv && mkfifo ../fifo.csv && { cat ../game.csv > ../fifo.csv & } && timeout 60",
            "../fifo.csv"},
           {"a pipe", "cat ../game.csv | timeout 60", "/dev/stdin"},
       }) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_.file("out.png"));
    const RunResult r = runProgram(dir_, "--render ../out.png " + c.log, c.before);
    EXPECT_EQ(r.status, 0) << r.err;
    // The same position gives the same bytes, so the picture made from a regular file serves as
    // the reference.
    EXPECT_EQ(readFile(dir_.file("out.png")), readFile(dir_.file("expected.png")));
  }
}

TEST_F(RenderCommand, WritesToStandardOutputAloneAndTakesALogAfterTheEndOfOptions) {
  ASSERT_EQ(runProgram(dir_, "--render ../expected.png ../game.csv").status, 0);
  // The copy lies in the working folder so that its bare name starts with a dash. Without the "--"
  // before it, the name would be taken for an option.
  fs::copy_file(dir_.file("game.csv"), dir_.file("run/-x.csv"));
  RunResult r = runProgram(dir_, "--render - ../game.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  // Standard output has to hold the picture and nothing else, since one extra line would spoil the
  // file for a reader.
  EXPECT_EQ(r.out, readFile(dir_.file("expected.png")));
  EXPECT_EQ(r.err, "");
  r = runProgram(dir_, "--render ../out.png -- -x.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir_.file("out.png")), readFile(dir_.file("expected.png")));
}

// --cues blends the window's default cues into the offscreen picture: after the first
// step seat 0 (at the bottom) has drawn and is to act, so a green square frames its wind.
TEST_F(RenderCommand, CuesMarkTheSeatToActAndAreAnOptionOfTheirOwn) {
  struct Case {
    std::string arguments;
    Rgb frame;  // beside the bottom seat's wind marker
  };
  const Rgb green{33, 140, 33};
  for (const Case& c : std::vector<Case>{{"", kWhite}, {"--cues", green}, {"--cues --keep-proportions", green}}) {
    SCOPED_TRACE(c.arguments);
    const RunResult r = runProgram(dir_, "--render ../out.png " + c.arguments + " ../game.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::unique_ptr<unsigned char[]> data;
    ASSERT_TRUE(TextureApp::LoadPngImage(dir_.file("out.png").c_str(), width, height, hasAlpha, data));
    const auto pixel = [&](double x, double y) {
      const unsigned char* p = data.get() + (static_cast<int>(y / 100 * height) * width + static_cast<int>(x / 100 * width)) * 4;
      return Rgb{p[0], p[1], p[2]};
    };
    const Rgb shown = pixel(47.9, 41.5);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(shown[i], c.frame[i], 2) << i;
    const auto& names = pictures::names();
    const auto east = static_cast<std::size_t>(std::find(names.begin(), names.end(), "east") - names.begin());
    EXPECT_EQ(pixel(50, 41.5), pictureColour(east));  // the wind itself
  }
  const RunResult twice = runProgram(dir_, "--render ../out.png --cues --cues ../game.csv");
  EXPECT_EQ(twice.status, 2);
  EXPECT_NE(twice.err.find("--cues given twice"), std::string::npos) << twice.err;
}

TEST_F(RenderCommand, MissingPicturesFailNamingEachAndHowMany) {
  fs::remove(dir_.file("assets/texture/0B.png"));
  fs::remove(dir_.file("assets/texture/north.png"));
  // The lines follow the order of the catalogue, in which "0B" comes before "north".
  const std::string cannotFind =
      "cannot find ../assets/texture/0B.png \ncannot find ../assets/texture/north.png \n";
  const std::string message = "mahjong-replay --render: 2 of 52 pictures did not load from ../assets/texture/\n";
  RunResult r = runProgram(dir_, "--render ../out.png ../game.csv");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, cannotFind);
  EXPECT_EQ(r.err, message);
  EXPECT_FALSE(fs::exists(dir_.file("out.png")));
  // With the picture on standard output, the lines go to standard error.
  r = runProgram(dir_, "--render - ../game.csv");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, cannotFind + message);
  // A FIFO under a picture's name is a missing picture, not a read that never ends.
  ASSERT_EQ(mkfifo(dir_.file("assets/texture/0B.png").c_str(), 0600), 0);
  r = runProgram(dir_, "--render ../out.png ../game.csv", "timeout 60");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, message);
}

// A copy of the program in <temp>/tree/bin, started in <temp>/run: it finds its
// pictures in the working folder's ../assets/texture/ first, then beside itself.
TEST(RenderPictures, AreFoundBesideTheProgramWhereverItIsStartedFrom) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;  // under <temp>, each with all pictures in its own colours
    std::string chosen;
  };
  for (const Case& c : std::vector<Case>{
           {"the build tree", {"tree/assets/texture"}, "tree/assets/texture"},
           {"installed", {"tree/share/mahjong-replay/texture"}, "tree/share/mahjong-replay/texture"},
           {"the working folder first", {"tree/assets/texture", "assets/texture"}, "assets/texture"},
           {"nowhere", {}, ""},
       }) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directories(dir.path() / "tree" / "bin");
    const std::string program = dir.file("tree/bin/mahjong-replay");
    fs::copy_file(MAHJONG_REPLAY, program);
    fs::copy_file(std::string(TEST_DATA_DIR) + "/two_hands.csv", dir.file("game.csv"));
    const auto& names = pictures::names();
    for (std::size_t f = 0; f < c.folders.size(); ++f) {
      fs::create_directories(dir.path() / c.folders[f]);
      for (std::size_t i = 0; i < names.size(); ++i) {
        writeSolid(dir.file(c.folders[f] + "/" + std::string(names[i]) + ".png"),
                   {20 + 4 * static_cast<int>(i), 90 + 50 * static_cast<int>(f), 160});
      }
    }
    const RunResult r = runProgram(dir, "--render ../out.png ../game.csv", "", program);
    if (c.chosen.empty()) {
      const std::string tree = fs::canonical(dir.path() / "tree").string();
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("mahjong-replay --render: 52 of 52 pictures are missing: no 0A.png in ../assets/texture/, " +
                           tree + "/assets/texture/, " + tree + "/share/mahjong-replay/texture/"),
                std::string::npos)
          << r.err;
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::unique_ptr<unsigned char[]> data;
    ASSERT_TRUE(TextureApp::LoadPngImage(dir.file("out.png").c_str(), width, height, hasAlpha, data));
    // The bottom seat's first hand tile, 0A, in the colour of the folder it came from.
    const unsigned char* p = data.get() + (static_cast<int>(0.115 * height) * width + static_cast<int>(0.2025 * width)) * 4;
    const std::size_t chosen = static_cast<std::size_t>(
        std::find(c.folders.begin(), c.folders.end(), c.chosen) - c.folders.begin());
    EXPECT_EQ((Rgb{p[0], p[1], p[2]}), (Rgb{20, 90 + 50 * static_cast<int>(chosen), 160}));
  }
}

}  // namespace
