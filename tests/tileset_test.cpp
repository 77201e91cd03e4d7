// Other tilesets: a folder of pictures given with --tiles, read as PNG or in the image
// library's formats, the default pictures standing in for what it lacks, pictures of
// another shape fitted into their tiles; and make_pictures on the KDE tilesets.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "player/player.h"
#include "gl/offscreen.h"
#include "draw/pictures.h"
#include "gl/texture_app.h"
#include "run_program.h"
#include "tiles/tiles.h"

namespace fs = std::filesystem;

namespace {

struct TempDir : run_program::TempDir {
  TempDir() : run_program::TempDir("mahjong_tiles_") {}
};

std::string readFile(const std::string& path) { return run_program::readAll(path); }

using RunResult = run_program::Outcome;

// Runs `program` in `dir`/run with the arguments as a shell fragment.
RunResult run(const TempDir& dir, const std::string& program, const std::string& arguments) {
  // The program starts in `dir`/run, made here when absent, so "../tiles" in the arguments means
  // `dir`/tiles and the viewer's ../assets/texture/ means the one in `dir`. Each run overwrites
  // the stdout and stderr files of the one before.
  fs::create_directories(dir.path() / "run");
  // `arguments` goes in unquoted, so the shell splits it into words and '' becomes an empty
  // argument; callers quote paths of their own. The offscreen platform lets Qt start without a
  // display.
  const std::string command = "cd '" + dir.file("run") + "' && QT_QPA_PLATFORM=offscreen '" + program + "' " +
                              arguments + " >'" + dir.file("stdout") + "' 2>'" + dir.file("stderr") + "'";
  return run_program::run(command, dir.file("stdout"), dir.file("stderr"));
}

std::string builtPicture(std::string_view name) {
  return std::string(BUILT_PICTURES) + "/" + std::string(name) + ".png";
}

// Writes the build's picture `name` into `folder` as `extension` (".jpg", ".bmp", ...).
void writeAs(const std::string& folder, std::string_view name, const std::string& extension) {
  // A failed assertion leaves only this function: the failure is recorded, but the caller carries
  // on with the next picture.
  const QImage picture(QString::fromStdString(builtPicture(name)));
  ASSERT_FALSE(picture.isNull()) << builtPicture(name);
  // The format is the extension without its dot, in lower case: ".PNG" is saved as "png" while the
  // file name keeps its capitals, and ".jpeg" becomes "jpg". The cast matters because tolower is
  // undefined for negative values.
  std::string format = extension.substr(1);
  for (char& c : format) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (format == "jpeg") format = "jpg";
  const std::string path = folder + "/" + std::string(name) + extension;
  ASSERT_TRUE(picture.save(QString::fromStdString(path), format.c_str(), 95)) << path;
}

void writeSolid(const std::string& path, int width, int height, QColor colour) {
  // No format is passed to save(), so Qt takes it from the extension of `path`. With one colour
  // throughout, anything else seen in the texture later was added by the loader.
  QImage picture(width, height, QImage::Format_RGB888);
  picture.fill(colour);
  ASSERT_TRUE(picture.save(QString::fromStdString(path))) << path;
}

// A picture as --render wrote it: RGBA, bottom row first.
struct Frame {
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char[]> pixels;
  // Four bytes a pixel, y counted from the bottom: in a frame 100 wide, (3, 2) starts at byte (2 *
  // 100 + 3) * 4 = 812. There is no bounds check, so x and y must lie inside the frame.
  const unsigned char* at(int x, int y) const { return pixels.get() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

Frame readFrame(const std::string& path) {
  Frame frame;
  bool hasAlpha = false;
  // Only non-fatal checks work here, since a fatal one cannot return a value; a frame comes back
  // even after a failed load. The alpha check guards at(), which counts four bytes a pixel.
  EXPECT_TRUE(TextureApp::LoadPngImage(path.c_str(), frame.width, frame.height, hasAlpha, frame.pixels)) << path;
  EXPECT_TRUE(hasAlpha);
  return frame;
}

// The mean difference per channel over the pixels of `expected` that are not white (the
// tiles, not the table), and how many such pixels there are.
std::pair<double, std::size_t> tileDifference(const Frame& expected, const Frame& actual) {
  // `actual` must be at least as large as `expected`, which the caller asserts first. Two counted
  // pixels of which one is off by 6 in one channel give 6 / (3 * 2) = 1.
  std::uint64_t sum = 0;
  std::size_t count = 0;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const unsigned char* e = expected.at(x, y);
      // Only `expected` decides, so white parts of a tile's face are left out as well, and
      // anything `actual` paints over white goes unnoticed.
      if (e[0] == 255 && e[1] == 255 && e[2] == 255) continue;
      const unsigned char* a = actual.at(x, y);
      for (int c = 0; c < 3; ++c) sum += static_cast<std::uint64_t>(std::abs(e[c] - a[c]));
      ++count;
    }
  }
  // With no pixel counted the mean is 0.0 instead of a division by zero. That looks like a perfect
  // match, which is why the count is returned with it.
  return {count == 0 ? 0.0 : static_cast<double>(sum) / (3.0 * static_cast<double>(count)), count};
}

// A working folder with the build's pictures where the program looks first
// (../assets/texture/) and a sample game, painted at a position full of tiles.
class TileFolder : public ::testing::Test {
 protected:
  // The tiles folder starts empty and each test fills it as it needs. GoogleTest makes a new
  // fixture object for every test, so what one test writes into its folder does not reach the
  // next.
  void SetUp() override {
    fs::create_directories(dir_.path() / "assets" / "texture");
    fs::create_directories(dir_.path() / "tiles");
    for (const std::string_view name : pictures::names()) {
      fs::copy_file(builtPicture(name), dir_.file("assets/texture/" + std::string(name) + ".png"));
    }
    fs::copy_file(std::string(SAMPLE_LOG_DIR) + "/full_game.csv", dir_.file("game.csv"));
  }

  RunResult render(const std::string& out, const std::string& options = "") {
    // Hand and turn are fixed, so two pictures from this method differ only through `options` and
    // the files in the folders. `out` is given relative to dir_, hence the "../".
    return run(dir_, MAHJONG_REPLAY, "--render ../" + out + " --hand 2 --turn 6 " + options + " ../game.csv");
  }

  // Ends in a slash so that a file name can be appended. It is for the test's own writing; the
  // program is given the same folder as ../tiles.
  std::string tiles() const { return dir_.file("tiles") + "/"; }

  TempDir dir_;
};

TEST_F(TileFolder, PicturesInTheImageLibrarysFormatsDrawAsTheDefaultPngOnes) {
  if (!MAHJONG_OPENCV) GTEST_SKIP() << "built without OpenCV: a tileset folder takes PNG only";
  const RunResult reference = render("png.png");
  ASSERT_EQ(reference.status, 0) << reference.err;
  const Frame expected = readFrame(dir_.file("png.png"));
  struct Case {
    const char* name;
    std::string extension;
    double meanError;  // per channel, over the tiles' pixels
  };
  // BMP and PNG keep every pixel, so their picture must match the reference exactly. JPEG loses a
  // little even at quality 95 and may be off by 6 of 255 on average.
  for (const Case& c : std::vector<Case>{
           {"JPEG", ".jpg", 6.0},
           {"JPEG, long extension", ".jpeg", 6.0},
           {"BMP, lossless", ".bmp", 0.0},
           {"PNG under a capital extension, read by the image library", ".PNG", 0.0},
       }) {
    SCOPED_TRACE(c.name);
    // Pictures left from the previous case would sit beside the new ones under the same names, and
    // the program might read those instead.
    fs::remove_all(dir_.path() / "tiles");
    fs::create_directories(dir_.path() / "tiles");
    for (const std::string_view name : pictures::names()) writeAs(dir_.file("tiles"), name, c.extension);
    const RunResult r = render("other.png", "--tiles ../tiles");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Frame actual = readFrame(dir_.file("other.png"));
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    // Swapped red and blue, or a picture upside down, is off by tens on the tiles.
    const auto [mean, count] = tileDifference(expected, actual);
    // Keeps the mean meaningful: a blank reference would count no pixels and pass with a
    // difference of 0.0.
    EXPECT_GT(count, 10000u);
    EXPECT_LE(mean, c.meanError);
  }
}

TEST_F(TileFolder, WhatTheFolderLacksComesFromTheDefaultPicturesWithOneMessage) {
  // The folder's own 0A is solid red: the bottom seat's first tile in the first hand.
  for (const std::string_view name : pictures::names()) {
    // Three of the 52 are left out, a tile and two of the word pictures, and the message below
    // counts them and names the first.
    if (name == "0B" || name == "north" || name == "hu") continue;
    fs::copy_file(builtPicture(name), tiles() + std::string(name) + ".png", fs::copy_options::overwrite_existing);
  }
  // Written after the loop, which has just copied the built 0A. At 64x128 it is twice as high as
  // wide, the shape of a tile, so no note about fitting joins the stderr text that is compared
  // whole below.
  writeSolid(tiles() + "0A.png", 64, 128, QColor(255, 0, 0));
  const RunResult r = run(dir_, MAHJONG_REPLAY, "--render ../out.png --tiles ../tiles ../game.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "mahjong-replay: ../tiles/ lacks 3 of the 52 pictures (first: 0B); the default pictures stand in "
                   "for them\n");
  const Frame frame = readFrame(dir_.file("out.png"));
  // The point is a fraction of the frame, so it does not depend on the size rendered. Rows count
  // from the bottom, so 0.115 lies near the lower edge, where the bottom seat's tiles are.
  const unsigned char* first = frame.at(static_cast<int>(0.2025 * frame.width), static_cast<int>(0.115 * frame.height));
  EXPECT_EQ((std::vector<int>{first[0], first[1], first[2]}), (std::vector<int>{255, 0, 0}));
}

// The start of a PNG file whose header gives width x height (the rest of the file
// absent): what a picture far too large to read looks like to its reader.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  const auto bigEndian = [](std::uint32_t v) {
    // PNG stores its numbers high byte first, and each cast keeps the low eight bits: 20000, or
    // 0x4E20, becomes 00 00 4E 20.
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // The header's data is 13 bytes: four each for width and height, then 8 bits a channel, colour
  // type 6 (RGBA) and zeros for compression, filter and interlace. The length written in front
  // counts these 13 and not the four letters.
  const std::string chunk = "IHDR" + bigEndian(width) + bigEndian(height) + std::string{8, 6, 0, 0, 0};
  // The chunk's CRC-32, worked out bit by bit over the letters and the data. It has to be right,
  // or a reader that checks it would turn the header down before it looked at the size.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : chunk) {
    crc ^= static_cast<unsigned char>(c);
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied just for set bits, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return std::string("\x89PNG\r\n\x1A\n", 8) + bigEndian(13) + chunk + bigEndian(~crc);
}

// A picture the folder holds but that cannot be read is named with the reason, and the
// default picture stands in for it as for one the folder lacks: the table is painted
// as with the default pictures, and nothing says "cannot find".
TEST_F(TileFolder, APictureThatCannotBeReadIsNamedWithItsReasonAndTheDefaultStandsIn) {
  ASSERT_EQ(render("default.png").status, 0);
  const std::string expected = readFile(dir_.file("default.png"));
  const std::string real = readFile(builtPicture("0A"));
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::string note;
  };
  const std::string lacks = "mahjong-replay: ../tiles/ lacks ";
  // 8193x64 is one pixel over the limit on one side only, so each side must be checked by itself.
  // The file cut in half still starts as a PNG, so it fails in decoding and gets another reason
  // than plain text does. Two bad files share one message, which names the first.
  for (const Case& c : std::vector<Case>{
           {"too large", {{"0A.png", pngHeader(20000, 20000)}},
            "mahjong-replay: ../tiles/0A.png cannot be used (it is 20000x20000, larger than 8192 pixels a side); the "
            "default picture stands in for it\n"},
           {"too wide", {{"0A.png", pngHeader(8193, 64)}},
            "mahjong-replay: ../tiles/0A.png cannot be used (it is 8193x64, larger than 8192 pixels a side); the "
            "default picture stands in for it\n"},
           {"not a PNG", {{"0A.png", "some text"}},
            "mahjong-replay: ../tiles/0A.png cannot be used (it is not a PNG file); the default picture stands in "
            "for it\n"},
           {"cut short", {{"0A.png", real.substr(0, real.size() / 2)}},
            "mahjong-replay: ../tiles/0A.png cannot be used (it cannot be decoded as a PNG); the default picture "
            "stands in for it\n"},
           {"two of them", {{"0A.png", pngHeader(20000, 20000)}, {"1A.png", "some text"}},
            "mahjong-replay: ../tiles/ has 2 of the 52 pictures that cannot be used (first: ../tiles/0A.png, it is "
            "20000x20000, larger than 8192 pixels a side); the default pictures stand in for them\n"},
       }) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path() / "tiles");
    fs::create_directories(dir_.path() / "tiles");
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the program starts.
    for (const auto& [name, bytes] : c.files) std::ofstream(tiles() + name, std::ios::binary) << bytes;
    // A picture left by the previous case would pass the comparison below even if this run wrote
    // nothing.
    fs::remove(dir_.file("out.png"));
    const RunResult r = render("out.png", "--tiles ../tiles");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    // A file that is there but unusable is not counted as lacking: one such file leaves 51
    // lacking, two leave 50.
    EXPECT_NE(r.err.find(lacks + std::to_string(52 - c.files.size()) + " of the 52"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("did not load"), std::string::npos) << r.err;
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not the bytes of
    // two PNG files.
    EXPECT_TRUE(readFile(dir_.file("out.png")) == expected) << "not painted with the default pictures";
  }
}

TEST_F(TileFolder, AFolderThatCannotBeUsedIsRefusedWithStatusTwo) {
  fs::create_directories(dir_.path() / "empty");
  std::ofstream(dir_.file("file.txt")) << "not a folder";
  fs::create_directories(dir_.path() / "other");
  std::ofstream(dir_.file("other/0A.gif")) << "GIF89a";  // a format the folder is not read in
  struct Case {
    const char* name;
    std::string arguments;
    std::string message;
  };
  // The folder is named with one slash at its end whether or not the argument had it: ../empty and
  // ../other/ both show so. A missing path or a plain file is named as it was typed.
  const std::string none = " holds none of the 52 pictures (0A.png to north.png";
  const std::string formats = MAHJONG_OPENCV ? ", or JPEG, BMP, WebP or TIFF under those names)" : ")";
  for (const Case& c : std::vector<Case>{
           {"missing", "--tiles ../nowhere", "--tiles ../nowhere: No such file or directory"},
           {"a file", "--tiles ../file.txt", "--tiles ../file.txt is not a folder"},
           {"empty", "--tiles ../empty", "--tiles ../empty/" + none + formats},
           {"other files only", "--tiles ../other/", "--tiles ../other/" + none + formats},
           {"no folder named", "--tiles", "--tiles needs a folder"},
           {"an empty name", "--tiles ''", "--tiles needs a folder"},
           {"twice", "--tiles ../empty --tiles ../empty", "--tiles given twice"},
       }) {
    SCOPED_TRACE(c.name);
    // After a bare --tiles the log must be left off, or ../game.csv would be taken as the folder.
    // The case with '' keeps it, since the shell passes an empty argument there.
    const std::string log = c.arguments == "--tiles" ? "" : " ../game.csv";
    const RunResult r = run(dir_, MAHJONG_REPLAY, "--render ../out.png " + c.arguments + log);
    EXPECT_EQ(r.status, 2);
    // rfind from position 0 matches only at the start, so the message must come first and fill its
    // line, while more text may follow it.
    EXPECT_EQ(r.err.rfind("mahjong-replay --render: " + c.message + "\n", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(dir_.file("out.png")));
  }
}

// The window's --tiles is checked with its other options, before any window opens.
TEST_F(TileFolder, TheWindowsTilesOptionNeedsOneFolder) {
  // There is no --render here, so the messages lack that word. The options are accepted after the
  // log as well as before it, and the repeated option is reported even though ../tiles is empty.
  for (const auto& [arguments, message] : std::vector<std::pair<std::string, std::string>>{
           {"--tiles", "--tiles needs a folder"},
           {"../game.csv --tiles ''", "--tiles needs a folder"},
           {"--tiles ../tiles --tiles ../tiles ../game.csv", "--tiles given twice"},
       }) {
    SCOPED_TRACE(arguments);
    const RunResult r = run(dir_, MAHJONG_REPLAY, arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("mahjong-replay: " + message + "\n", 0), 0u) << r.err;
  }
}

TEST_F(TileFolder, WithoutTheImageLibraryAFolderTakesPngOnlyAndSaysSo) {
  if (MAHJONG_OPENCV) GTEST_SKIP() << "built with OpenCV: a tileset folder takes its other formats";
  // All 52 pictures are there, but none in a format this build reads, so the folder is refused
  // with a message that says why, unlike the one for a folder without pictures.
  for (const std::string_view name : pictures::names()) writeAs(dir_.file("tiles"), name, ".jpg");
  RunResult r = render("out.png", "--tiles ../tiles");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "mahjong-replay --render: --tiles ../tiles/ holds none of the 52 pictures as PNG (0A.png to "
                   "north.png), and this program reads tileset pictures as PNG only (built without OpenCV)\n");
  // With one PNG among them, the JPEG pictures are passed over, and said to be.
  fs::copy_file(builtPicture("0A"), tiles() + "0A.png");
  r = render("out.png", "--tiles ../tiles");
  EXPECT_EQ(r.status, 0) << r.err;
  // 0A.jpg is not among those passed over, because 0A.png serves for it. That leaves 51 JPEG
  // files, 1A.jpg and 50 more, and the same 51 pictures lacking.
  EXPECT_EQ(r.err, "mahjong-replay: this program reads tileset pictures as PNG only (built without OpenCV): "
                   "../tiles/1A.jpg and 50 more passed over\n"
                   "mahjong-replay: ../tiles/ lacks 51 of the 52 pictures (first: 1A); the default pictures "
                   "stand in for them\n");
}

// ---- Pictures of another shape --------------------------------------------------

// Goes back to the working folder it was made in.
class WorkingFolder {
 public:
  // The old folder is stored in the initialiser, before the body changes it. The working folder
  // belongs to the whole process, so other tests would see the change too.
  explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  // Runs on an early return from a failed assertion as well. In the tests it is declared after the
  // TempDir, so it is destroyed first and the process has left the folder by then.
  ~WorkingFolder() { fs::current_path(previous_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path previous_;
};

// One context for the test program.
OffscreenContext& gl() {
  // Made at the first call and kept until the program ends; a later call only makes it current
  // again. Every test that touches textures must call gl() first.
  static std::unique_ptr<OffscreenContext> context = [] {
    std::string error;
    auto made = OffscreenContext::create(64, 64, error);
    if (!made) ADD_FAILURE() << "no offscreen OpenGL: " << error;
    return made;
  }();
  // Without a context no OpenGL call below could work, so the whole test program stops here after
  // recording the reason.
  if (!context) std::abort();
  context->makeCurrent();
  return *context;
}

struct Texture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // bottom row first
  bool white(double x, double y) const { return colour(x, y) == std::vector<int>{255, 255, 255}; }
  std::vector<int> colour(double x, double y) const {
    // x and y run from 0 up to but not including 1, as 1 would land past the last row or column.
    // In a 64x128 texture (0.5, 0.1) is column 32 of row 12, so byte (12 * 64 + 32) * 3 = 2400.
    const std::size_t at = (static_cast<std::size_t>(y * height) * width + static_cast<std::size_t>(x * width)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

Texture readTexture(std::uint32_t id) {
  Texture texture;
  // Needs a current context, and leaves the texture bound and the pack alignment at 1 when it
  // returns.
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texture.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texture.height);
  texture.rgb.resize(static_cast<std::size_t>(texture.width) * texture.height * 3);
  // OpenGL pads each row to a multiple of four bytes by default. A row of 5 pixels, 15 bytes,
  // would take 16, so the rows would shift and run past the end of the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texture.rgb.data());
  return texture;
}

// Each picture of the folder is solid colour; the texture shows where white was put
// beside it. Tiles and the back are drawn 1 wide and 2 high, the badges and markers
// square (points are fractions of the texture, from its bottom left).
TEST(TileShape, APictureOfAnotherShapeIsFittedIntoItsTileKeepingItsProportions) {
  gl();
  TempDir dir;
  fs::create_directories(dir.path() / "run");
  fs::create_directories(dir.path() / "tiles");
  const WorkingFolder working(dir.path() / "run");  // no default pictures: ../assets/texture/ is empty
  const QColor colour(200, 40, 60);
  struct Case {
    const char* name;
    const char* picture;
    int width, height;
    const char* extension;
    std::vector<std::pair<double, double>> white;
    std::vector<std::pair<double, double>> coloured;
  };
  // The points follow from the fit. A square picture in a tile twice as high as wide fills the
  // middle half of the height, 0.25 to 0.75, so 0.1 is white and 0.3 coloured. At 100x40 it fills
  // 40 of 200, from 0.4 to 0.6. The back at 32x128 covers the middle half of the width. 2A is 126
  // high where 128 would be exact, under 2% off, so it gets no border.
  const std::vector<Case> cases = {
      {"a square tile face: white above and below", "0A", 64, 64, ".png", {{0.5, 0.1}, {0.5, 0.9}},
       {{0.5, 0.3}, {0.5, 0.7}, {0.02, 0.5}, {0.98, 0.5}}},
      {"a tile face wider still, read by the image library", "1A", 100, 40, ".bmp", {{0.5, 0.3}, {0.5, 0.7}},
       {{0.5, 0.5}, {0.02, 0.5}, {0.98, 0.5}}},
      {"a back too narrow: white beside it", "back", 32, 128, ".png", {{0.1, 0.5}, {0.9, 0.5}},
       {{0.5, 0.5}, {0.3, 0.02}, {0.7, 0.98}}},
      {"a wide badge: white above and below", "hu", 128, 64, ".png", {{0.5, 0.1}, {0.5, 0.9}},
       {{0.5, 0.5}, {0.02, 0.5}, {0.98, 0.5}}},
      {"a tall wind marker: white beside it", "east", 32, 64, ".png", {{0.1, 0.5}, {0.9, 0.5}},
       {{0.5, 0.5}, {0.3, 0.02}, {0.7, 0.98}}},
      {"within 2% of its shape: drawn as it is", "2A", 64, 126, ".png", {}, {{0.5, 0.01}, {0.5, 0.99}, {0.01, 0.5}}},
  };
  for (const Case& c : cases) {
    if (!MAHJONG_OPENCV && std::string(c.extension) != ".png") continue;
    writeSolid(dir.file("tiles/" + std::string(c.picture) + c.extension), c.width, c.height, colour);
  }
  // This only chooses the folder, and an empty answer means it was accepted; initTextures() then
  // loads from it. The catalogue is cleared in between so that an id found below comes from this
  // load.
  ASSERT_EQ(TextureApp::useTileFolder(dir.file("tiles")), "");
  TextureApp::pictures().clear();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  TextureApp::initTextures();
  testing::internal::GetCapturedStdout();  // the default pictures are missing here
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string folder = dir.file("tiles") + "/";
  // Of the six pictures all but 2A are fitted, which makes five. Without OpenCV the BMP is not
  // written, which leaves four.
  const int fitted = MAHJONG_OPENCV ? 5 : 4;
  EXPECT_NE(err.find("mahjong-replay: " + folder + " has " + std::to_string(fitted) +
                     " of the 52 pictures not in the shape of their tiles (first: " + folder +
                     "0A.png, 64x64); each is drawn fitted into its tile, its proportions kept\n"),
            std::string::npos)
      << err;
  for (const Case& c : cases) {
    if (!MAHJONG_OPENCV && std::string(c.extension) != ".png") continue;
    SCOPED_TRACE(c.name);
    // find() gives 0 for a name it does not hold and does not add it, so a picture that was not
    // loaded is caught by the next line.
    const std::uint32_t id = TextureApp::pictures().find(c.picture);
    ASSERT_NE(id, 0u);
    const Texture texture = readTexture(id);
    for (const auto& [x, y] : c.white) EXPECT_TRUE(texture.white(x, y)) << x << ", " << y;
    for (const auto& [x, y] : c.coloured) {
      const std::vector<int> seen = texture.colour(x, y);
      // The colour may be off by 2 in a channel, while the white beside it must be exactly 255.
      EXPECT_NEAR(seen[0], 200, 2) << x << ", " << y;
      EXPECT_NEAR(seen[1], 40, 2) << x << ", " << y;
      EXPECT_NEAR(seen[2], 60, 2) << x << ", " << y;
    }
  }
  TextureApp::releaseTextures();
}

// Choosing another folder while the textures are loaded loads it into the same
// textures, so that the ids the seats hold show the new pictures; back to the default
// pictures the same way.
TEST(TileShape, ReloadingKeepsEveryTexturesIdAndShowsTheNewPictures) {
  gl();
  TempDir dir;
  for (const char* folder : {"run", "assets/texture", "tiles"}) fs::create_directories(dir.path() / folder);
  const WorkingFolder working(dir.path() / "run");
  for (const std::string_view name : pictures::names()) {
    // The default colour differs from the one of the folder's 0A in every channel, so the
    // texture's centre alone tells which file was loaded.
    writeSolid(dir.file("assets/texture/" + std::string(name) + ".png"), 4, 8, QColor(10, 20, 30));
  }
  writeSolid(dir.file("tiles/0A.png"), 4, 8, QColor(250, 0, 0));
  TextureApp::pictures().clear();
  TextureApp::initTextures();
  const std::uint32_t id = TextureApp::pictures().find("0A");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(readTexture(id).colour(0.5, 0.5), (std::vector<int>{10, 20, 30}));
  // The first pass goes to the folder, the second back to the default pictures, which an empty
  // name selects. Both compare with the id taken before any reload.
  for (const auto& [folder, seen] : std::vector<std::pair<std::string, std::vector<int>>>{
           {dir.file("tiles"), {250, 0, 0}}, {"", {10, 20, 30}}}) {
    SCOPED_TRACE(folder.empty() ? "the default pictures" : folder);
    ASSERT_EQ(TextureApp::useTileFolder(folder), "");
    // The folder holds only 0A, so a reload may write notes about the other pictures; they are
    // captured and dropped to keep the test's output readable.
    testing::internal::CaptureStderr();
    TextureApp::reloadTextures();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(TextureApp::pictures().find("0A"), id);
    EXPECT_EQ(readTexture(id).colour(0.5, 0.5), seen);
    // Holds for the folder with a single picture too, as the defaults fill in the other 51.
    EXPECT_TRUE(TextureApp::missingPictureNames().empty());
  }
  // A folder that cannot be used changes nothing.
  EXPECT_NE(TextureApp::useTileFolder(dir.file("nowhere")), "");
  // Still empty from the last pass of the loop: the refused folder did not replace the choice in
  // force.
  EXPECT_EQ(TextureApp::tileFolder(), "");
  TextureApp::releaseTextures();
}

// ---- make_pictures on the KDE tilesets ------------------------------------------

std::vector<fs::path> otherTilesets() {
  std::vector<fs::path> found;
  std::error_code error;
  // Given an error code, the iterator does not throw when the folder is absent but starts at its
  // end, so the list stays empty and the test is skipped.
  for (const auto& entry : fs::directory_iterator("/usr/share/kmahjongglib/tilesets", error)) {
    if (entry.path().extension() == ".svgz" && entry.path().filename() != "default.svgz") found.push_back(entry.path());
  }
  // A directory is listed in no particular order; sorting makes the runs repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

TEST(MakePictures, RendersEveryOtherKdeTilesetIntoAFolderTheViewerTakes) {
  const std::vector<fs::path> tilesets = otherTilesets();
  if (tilesets.empty()) GTEST_SKIP() << "no other KDE tileset installed";
  TempDir dir;
  fs::copy_file(std::string(SAMPLE_LOG_DIR) + "/short_game.csv", dir.file("game.csv"));
  fs::create_directories(dir.path() / "assets" / "texture");
  for (const std::string_view name : pictures::names()) {
    fs::copy_file(builtPicture(name), dir.file("assets/texture/" + std::string(name) + ".png"));
  }
  for (const fs::path& tileset : tilesets) {
    SCOPED_TRACE(tileset.string());
    // Each tileset gets an output folder named after its file without the extension, so one cannot
    // leave pictures behind for the next.
    const std::string out = dir.file(tileset.stem().string());
    RunResult r = run(dir, MAKE_PICTURES, "--tileset '" + tileset.string() + "' --out '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // All 52, opaque, of their shapes, as the build's own.
    r = run(dir, MAKE_PICTURES, "--sheet '" + out + "' '" + dir.file("sheet.png") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // Drawn on the tileset's own body: the first tile differs from the default one.
    EXPECT_NE(readFile(out + "/0A.png"), readFile(builtPicture("0A")));
    r = run(dir, MAHJONG_REPLAY, "--render ../out.png --tiles '" + out + "' ../game.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    // The viewer writes a note for a picture that is lacking, unreadable or of the wrong shape, so
    // an empty stderr shows that the folder is complete and its pictures fit.
    EXPECT_EQ(r.err, "");
  }
}

TEST(MakePictures, RefusesATilesetOfAnotherLayoutNamingWhatItLacks) {
  TempDir dir;
  // The drawing has one of the 43 elements needed, so 42 are lacking; the message lists the first
  // five and ends the list with dots.
  std::ofstream(dir.file("other.svg")) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                          "<rect id='CHARACTER_1' width='5' height='5'/></svg>";
  std::ofstream(dir.file("text.svgz")) << "not a picture";
  struct Case {
    const char* name;
    std::string tileset;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"other element ids", dir.file("other.svg"),
            dir.file("other.svg") + " is not a KDE mahjongg tileset of the usual layout: it lacks 42 of the 43 "
                                    "elements needed (CHARACTER_2, CHARACTER_3, CHARACTER_4, CHARACTER_5, "
                                    "CHARACTER_6, ...)"},
           {"no SVG", dir.file("text.svgz"),
            "cannot read the tileset " + dir.file("text.svgz") + ": it is no SVG picture"},
           {"missing", dir.file("none.svgz"), "tileset " + dir.file("none.svgz") + " not found"},
           {"a folder", dir.path().string(), "tileset " + dir.path().string() + " is not a file"},
       }) {
    SCOPED_TRACE(c.name);
    const RunResult r = run(dir, MAKE_PICTURES, "--tileset '" + c.tileset + "' --out '" + dir.file("out") + "'");
    // make_pictures ends with 1 on a tileset it cannot use, where the viewer ends with 2 on a
    // folder it refuses.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("make_pictures: " + c.message), std::string::npos) << r.err;
    // The output folder must not be made even empty, so the tileset has to be checked before
    // anything is written.
    EXPECT_FALSE(fs::exists(dir.file("out")));
  }
}

}  // namespace
