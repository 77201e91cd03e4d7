// --animate end to end: the GIF decoded with giflib (frames, delays, loop, the first
// frame against --render of the same step), --caption on --render and --animate, the
// caption's text, and bad command lines.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/caption.h"
#include "replay/subject.h"

namespace {

namespace fs = std::filesystem;

const std::string kLog = TEST_DATA_DIR "/two_hands.csv";
constexpr int kWidth = 584;   // --render's and --animate's default picture
constexpr int kHeight = 563;

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // top row first
  const std::uint8_t* at(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
  }
};

Picture readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return {};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

struct Gif {
  int width = 0;
  int height = 0;
  int frames = 0;
  std::vector<int> delays;  // hundredths of a second
  bool loops = false;       // a NETSCAPE2.0 block with a loop count of 0
  std::vector<GifColorType> palette;
  Picture first;            // the first frame, through the palette
  std::vector<int> firstIndices;
};

Gif readGif(const std::string& path) {
  Gif g;
  int error = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &error);
  if (file == nullptr) return g;
  if (DGifSlurp(file) != GIF_OK) {
    DGifCloseFile(file, &error);
    return g;
  }
  g.width = file->SWidth;
  g.height = file->SHeight;
  g.frames = file->ImageCount;
  for (int i = 0; i < file->ImageCount; ++i) {
    GraphicsControlBlock control{};
    g.delays.push_back(DGifSavedExtensionToGCB(file, i, &control) == GIF_OK ? control.DelayTime : -1);
  }
  auto blocks = [&](int count, const ExtensionBlock* b) {
    for (int k = 0; k + 1 < count; ++k) {
      if (b[k].Function == APPLICATION_EXT_FUNC_CODE && b[k].ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(b[k].Bytes), 11) == "NETSCAPE2.0" && b[k + 1].ByteCount == 3 &&
          b[k + 1].Bytes[0] == 1 && b[k + 1].Bytes[1] == 0 && b[k + 1].Bytes[2] == 0) {
        g.loops = true;
      }
    }
  };
  blocks(file->ExtensionBlockCount, file->ExtensionBlocks);
  if (file->ImageCount > 0) blocks(file->SavedImages[0].ExtensionBlockCount, file->SavedImages[0].ExtensionBlocks);
  if (file->SColorMap != nullptr) {
    g.palette.assign(file->SColorMap->Colors, file->SColorMap->Colors + file->SColorMap->ColorCount);
  }
  if (file->ImageCount > 0 && !g.palette.empty()) {
    const SavedImage& image = file->SavedImages[0];
    // The first frame must cover the whole picture, with the global palette.
    if (image.ImageDesc.Left == 0 && image.ImageDesc.Top == 0 && image.ImageDesc.Width == g.width &&
        image.ImageDesc.Height == g.height && image.ImageDesc.ColorMap == nullptr && !image.ImageDesc.Interlace) {
      g.first.width = g.width;
      g.first.height = g.height;
      for (int i = 0; i < g.width * g.height; ++i) {
        const int index = image.RasterBits[i];
        g.firstIndices.push_back(index);
        const GifColorType c = g.palette[static_cast<std::size_t>(index)];
        g.first.rgb.insert(g.first.rgb.end(), {c.Red, c.Green, c.Blue});
      }
    }
  }
  DGifCloseFile(file, &error);
  return g;
}

int distance(const GifColorType& c, const std::uint8_t* p) {
  const int r = c.Red - p[0];
  const int g = c.Green - p[1];
  const int b = c.Blue - p[2];
  return r * r + g * g + b * b;
}

// Pixels of the frame whose colour is not the palette's nearest to the picture's
// pixel: 0 when the frame is the picture within the palette's error, undithered.
int pixelsOffPalette(const Gif& gif, const Picture& picture) {
  int off = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.at(x, y);
      int best = std::numeric_limits<int>::max();
      for (const GifColorType& c : gif.palette) best = std::min(best, distance(c, p));
      const int index = gif.firstIndices[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + x];
      if (distance(gif.palette[static_cast<std::size_t>(index)], p) != best) ++off;
    }
  }
  return off;
}

// Rows at and below `top` that hold any dark pixel (text), and whether everything
// above `top` is the same as in `other`.
int darkRowsFrom(const Picture& p, int top) {
  int rows = 0;
  for (int y = top; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.at(x, y)[0] < 96 && p.at(x, y)[1] < 96 && p.at(x, y)[2] < 96) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

class Animate : public testing::Test {
 protected:
  Animate() : dir_(fs::path(testing::TempDir()) / ("animate-" + std::to_string(::getpid()) + "-" + name())) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Animate() override { fs::remove_all(dir_); }

  static std::string name() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }
  std::string path(const std::string& file) const { return (dir_ / file).string(); }

  // Runs the program with `arguments` (already quoted); the exit status, standard error
  // in err_.
  int run(const std::string& arguments) {
    const std::string command = "timeout -s KILL 120 " + quote(MAHJONG_REPLAY) + " " + arguments + " </dev/null >" +
                                quote(path("out")) + " 2>" + quote(path("err"));
    const int raw = std::system(command.c_str());
    err_ = readAll(path("err"));
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }

  fs::path dir_;
  std::string err_;
};

// Hand 1 of the fixture: its first step reads lines 1 to 6; lines 7 to 15 are a step
// each (turns 1 to 4, two lines a turn, two in turn 2 twice); the tai record of line
// 16 reads the score record of line 17 with it. Hand 2: lines 18 to 23, then 24 to 28;
// its drawn-hand line ends the log.
struct RangeCase {
  const char* name;
  std::string options;
  int frames;
  int firstLine;  // the line --render --line names the first frame's step by
};

class AnimateRange : public Animate, public testing::WithParamInterface<RangeCase> {};

TEST_P(AnimateRange, OneFramePerStepAndTheFirstIsWhatRenderPaintsForItsLine) {
  const RangeCase& c = GetParam();
  ASSERT_EQ(run("--animate " + quote(path("hand.gif")) + " " + c.options + " " + quote(kLog)), 0) << err_;
  const Gif gif = readGif(path("hand.gif"));
  EXPECT_EQ(gif.width, kWidth);
  EXPECT_EQ(gif.height, kHeight);
  EXPECT_EQ(gif.frames, c.frames);
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(run("--render " + quote(path("first.png")) + " --line " + std::to_string(c.firstLine) + " " + quote(kLog)), 0)
      << err_;
  const Picture render = readPng(path("first.png"));
  ASSERT_EQ(render.width, kWidth);
  ASSERT_EQ(gif.first.width, kWidth) << "the first frame is whole and uses the global palette";
  EXPECT_EQ(pixelsOffPalette(gif, render), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AnimateRange,
    testing::Values(RangeCase{"WholeFirstHand", "--hand 1", 11, 6}, RangeCase{"WholeDrawnHand", "--hand 2", 6, 23},
                    RangeCase{"OneTurn", "--hand 1 --from 2 --to 2", 4, 8},
                    RangeCase{"FromATurnToTheEnd", "--hand 1 --from 3", 5, 12},
                    RangeCase{"UpToATurn", "--hand 1 --to 1", 2, 6},
                    RangeCase{"OptionsEndedBeforeTheLog", "--hand 2 --from 1 --to 1 --", 3, 23}),
    [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST_F(Animate, EveryFrameShowsForTheDelayAndTheLastHoldsTwoSecondsLonger) {
  const struct {
    std::string delay;
    int each;
    int last;
  } cases[] = {{"", 100, 300}, {"--delay 250", 25, 225}, {"--delay 100", 10, 210}, {"--delay 10000", 1000, 1200}};
  for (const auto& c : cases) {
    ASSERT_EQ(run("--animate " + quote(path("d.gif")) + " --hand 2 " + c.delay + " " + quote(kLog)), 0) << err_;
    const Gif gif = readGif(path("d.gif"));
    std::vector<int> expected(6, c.each);
    expected.back() = c.last;
    EXPECT_EQ(gif.delays, expected) << c.delay;
  }
}

TEST_F(Animate, TheCaptionIsAStripUnderTheTableWithText) {
  ASSERT_EQ(run("--render " + quote(path("plain.png")) + " --hand 2 --turn 1 " + quote(kLog)), 0) << err_;
  ASSERT_EQ(run("--render " + quote(path("caption.png")) + " --hand 2 --turn 1 --caption " + quote(kLog)), 0) << err_;
  const Picture plain = readPng(path("plain.png"));
  const Picture caption = readPng(path("caption.png"));
  const int strip = CaptionPainter::stripHeight(kWidth);
  ASSERT_GT(strip, 0);
  EXPECT_EQ(caption.width, kWidth);
  ASSERT_EQ(caption.height, kHeight + strip);
  // The table is above the strip, unchanged; the strip holds two lines of text.
  EXPECT_TRUE(std::equal(plain.rgb.begin(), plain.rgb.end(), caption.rgb.begin()));
  EXPECT_GT(darkRowsFrom(caption, kHeight), strip / 3);

  // --animate's frames get the same strip, and its first frame is --render's with it.
  ASSERT_EQ(run("--animate " + quote(path("c.gif")) + " --hand 2 --to 1 --caption " + quote(kLog)), 0) << err_;
  const Gif gif = readGif(path("c.gif"));
  EXPECT_EQ(gif.height, kHeight + strip);
  ASSERT_EQ(run("--render " + quote(path("line.png")) + " --line 23 --caption " + quote(kLog)), 0) << err_;
  ASSERT_EQ(gif.first.height, kHeight + strip);
  EXPECT_EQ(pixelsOffPalette(gif, readPng(path("line.png"))), 0);

  // A wider picture has a taller strip (its text grows with the picture).
  ASSERT_EQ(run("--render " + quote(path("wide.png")) + " --size 1168x563 --caption " + quote(kLog)), 0) << err_;
  EXPECT_EQ(readPng(path("wide.png")).height, 563 + CaptionPainter::stripHeight(1168));
  EXPECT_GT(CaptionPainter::stripHeight(1168), strip);
}

TEST(Caption, NamesTheFileHandWindTurnAndTheScoresBySeat) {
  Subject subject(kLog, [](const std::string&) {});
  subject.setRound(1);
  subject.setTurn(1);
  const std::array<std::string, 2> lines = captionLines(captionFacts(subject));
  // Hand 2's wind text is 東風南; seat 0 won 30 from the others in hand 1.
  EXPECT_EQ(lines[0], "two_hands.csv \xC2\xB7 hand 2 \xC2\xB7 \xE6\x9D\xB1\xE9\xA2\xA8\xE5\x8D\x97 \xC2\xB7 turn 1");
  EXPECT_EQ(lines[1], "p0: 30   p1: -10   p2: -10   p3: -10");
}

struct BadCase {
  const char* name;
  std::string arguments;  // after "--animate"; OUT is the test's a.gif unless said
  std::string message;    // part of what standard error says
};

class AnimateRefuses : public Animate, public testing::WithParamInterface<BadCase> {};

TEST_P(AnimateRefuses, WithStatusTwoAndWritesNothing) {
  const BadCase& c = GetParam();
  std::string arguments = c.arguments;
  for (const auto& [from, to] : {std::pair{std::string("OUT"), quote(path("a.gif"))}, std::pair{std::string("LOG"), quote(kLog)}}) {
    for (std::size_t at = arguments.find(from); at != std::string::npos; at = arguments.find(from)) {
      arguments.replace(at, from.size(), to);
    }
  }
  EXPECT_EQ(run("--animate " + arguments), 2) << err_;
  EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  EXPECT_NE(err_.find("usage: mahjong-replay --animate"), std::string::npos) << err_;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename() != "out" && entry.path().filename() != "err") left.push_back(entry.path().string());
  }
  EXPECT_TRUE(left.empty()) << left.front();
}

INSTANTIATE_TEST_SUITE_P(
    BadArguments, AnimateRefuses,
    testing::Values(BadCase{"NoHand", "OUT LOG", "--hand N is needed"},
                    BadCase{"HandZero", "OUT --hand 0 LOG", "--hand needs a hand number from 1, not '0'"},
                    BadCase{"HandPastTheLog", "OUT --hand 3 LOG", "has 2 hands"},
                    BadCase{"TurnPastTheHand", "OUT --hand 1 --to 9 LOG", "--to 9: hand 1 of"},
                    BadCase{"FromAfterTo", "OUT --hand 1 --from 3 --to 2 LOG", "--from 3 is after --to 2"},
                    BadCase{"DelayTooShort", "OUT --hand 1 --delay 50 LOG", "--delay needs milliseconds from 100 to 10000"},
                    BadCase{"DelayTooLong", "OUT --hand 1 --delay 10001 LOG", "not '10001'"},
                    BadCase{"DelayNotANumber", "OUT --hand 1 --delay 1s LOG", "not '1s'"},
                    BadCase{"DelayWithoutValue", "OUT --hand 1 LOG --delay", "--delay needs a value"},
                    BadCase{"HandTwice", "OUT --hand 1 --hand 2 LOG", "--hand given twice"},
                    BadCase{"UnknownOption", "OUT --hand 1 --turn 2 LOG", "unknown option --turn"},
                    BadCase{"TwoLogs", "OUT --hand 1 LOG LOG", "more than one LOG"},
                    BadCase{"NotAGifName", "$(dirname OUT)/a.png --hand 1 LOG", "must end in .gif"},
                    BadCase{"TheLogAsOutput", "LOG --hand 1 LOG", "is the log"},
                    BadCase{"ABadSize", "OUT --hand 1 --size 0x10 LOG", "--size needs WxH"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST_F(Animate, ALogWithoutTheLogsRefusalsIsStatusOne) {
  EXPECT_EQ(run("--animate " + quote(path("a.gif")) + " --hand 1 " + quote(path("missing.csv"))), 1);
  EXPECT_NE(err_.find("missing.csv: No such file or directory"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(path("a.gif")));
}

}  // namespace
