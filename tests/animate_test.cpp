// --animate end to end: the GIF decoded with giflib (frames, delays, loop, each frame
// against --render of the same step), --caption on --render and --animate, the
// caption's text, and bad command lines.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/caption.h"
#include "replay/subject.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string kLog = TEST_DATA_DIR "/two_hands.csv";
constexpr int kWidth = 584;   // --render's and --animate's default picture
constexpr int kHeight = 563;

using run_program::quote;
using run_program::readAll;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // top row first
  const std::uint8_t* at(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
  }
};

// The colours as drawn: a GIF has no alpha, so the PNG's alpha is left out, not
// composed.
Picture readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) p.rgb.insert(p.rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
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
  // Each frame as shown: its rectangle drawn over what was shown before (frames are
  // never disposed), as indices into the palette.
  std::vector<std::vector<int>> shown;
  bool firstIsWhole = false;  // the first frame covers the picture, with the global palette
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
    const GifImageDesc& first = file->SavedImages[0].ImageDesc;
    g.firstIsWhole = first.Left == 0 && first.Top == 0 && first.Width == g.width && first.Height == g.height &&
                     first.ColorMap == nullptr;
    std::vector<int> canvas(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
    for (int i = 0; i < file->ImageCount; ++i) {
      const SavedImage& image = file->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
          if (d.Left + x >= g.width || d.Top + y >= g.height) continue;
          canvas[static_cast<std::size_t>(d.Top + y) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(d.Left + x)] =
              image.RasterBits[y * d.Width + x];
        }
      }
      g.shown.push_back(canvas);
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

struct FrameError {
  int offPalette = 0;  // pixels whose colour is not the palette's nearest to the picture's
  int largest = 0;     // the largest difference of a channel
};

// How frame `i` differs from `picture`: no pixel off the palette when it is the picture
// within the palette's error, undithered.
FrameError frameError(const Gif& gif, std::size_t i, const Picture& picture) {
  FrameError e;
  if (i >= gif.shown.size() || picture.width != gif.width || picture.height != gif.height) return {-1, -1};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.at(x, y);
      int best = std::numeric_limits<int>::max();
      for (const GifColorType& c : gif.palette) best = std::min(best, distance(c, p));
      const GifColorType& shown =
          gif.palette[static_cast<std::size_t>(gif.shown[i][static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + x])];
      if (distance(shown, p) != best) ++e.offPalette;
      e.largest = std::max({e.largest, std::abs(shown.Red - p[0]), std::abs(shown.Green - p[1]), std::abs(shown.Blue - p[2])});
    }
  }
  return e;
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
    const run_program::Outcome outcome = run_program::run(command, path("out"), path("err"));
    err_ = outcome.err;
    return outcome.status;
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
  std::vector<int> lines;  // per frame, the line --render --line names its step by
  std::string drawing;     // options of the drawing, for --render too
};
// A failing case prints its name, not its bytes.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

// The palette's error on the fixture's frames: every pixel stays within this of each
// channel (a median cut that splits the widest box, not the one of most error, misses
// by over 90 here).
constexpr int kLargestChannelError = 24;

class AnimateRange : public Animate, public testing::WithParamInterface<RangeCase> {};

TEST_P(AnimateRange, OneFramePerStepEachWhatRenderPaintsForItsLine) {
  const RangeCase& c = GetParam();
  ASSERT_EQ(run("--animate " + quote(path("hand.gif")) + " " + c.options + " " + c.drawing + " " + quote(kLog)), 0)
      << err_;
  const Gif gif = readGif(path("hand.gif"));
  EXPECT_EQ(gif.width, kWidth);
  EXPECT_EQ(gif.height, kHeight);
  ASSERT_EQ(gif.frames, static_cast<int>(c.lines.size()));
  EXPECT_TRUE(gif.loops);
  EXPECT_TRUE(gif.firstIsWhole);
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const std::string line = std::to_string(c.lines[i]);
    ASSERT_EQ(run("--render " + quote(path("step.png")) + " --line " + line + " " + c.drawing + " " + quote(kLog)), 0)
        << err_;
    const FrameError e = frameError(gif, i, readPng(path("step.png")));
    EXPECT_EQ(e.offPalette, 0) << "frame " << i + 1 << ", line " << line;
    EXPECT_GE(e.largest, 0) << "frame " << i + 1;
    EXPECT_LE(e.largest, kLargestChannelError) << "frame " << i + 1 << ", line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AnimateRange,
    testing::Values(RangeCase{"WholeFirstHand", "--hand 1", {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17}, ""},
                    RangeCase{"WholeDrawnHand", "--hand 2", {23, 24, 25, 26, 27, 28}, ""},
                    RangeCase{"OneTurn", "--hand 1 --from 2 --to 2", {8, 9, 10, 11}, ""},
                    RangeCase{"FromATurnToTheEnd", "--hand 1 --from 3", {12, 13, 14, 15, 17}, ""},
                    RangeCase{"UpToATurn", "--hand 1 --to 1", {6, 7}, ""},
                    RangeCase{"WithTheWindowsCues", "--hand 2 --to 2", {23, 24, 25, 26, 27}, "--cues"},
                    RangeCase{"KeepingProportions", "--hand 2 --from 2", {26, 27, 28}, "--keep-proportions"},
                    RangeCase{"OptionsEndedBeforeTheLog", "--hand 2 --from 1 --to 1", {23, 24, 25}, "--"}),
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
  EXPECT_EQ(frameError(gif, 0, readPng(path("line.png"))).offPalette, 0);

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
// A failing case prints its name, not its bytes.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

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
                    BadCase{"ABadSize", "OUT --hand 1 --size 0x10 LOG", "--size needs WxH"},
                    BadCase{"TilesWithoutAFolder", "OUT --hand 1 LOG --tiles", "--tiles needs a folder"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST_F(Animate, ATurnRangeWithoutStepsIsRefusedAndTheOldPictureStays) {
  // Hand 1 has turns 1 and 3; turn 2 holds no line.
  const std::string log = path("gap.csv");
  std::ofstream(log, std::ios::binary) << ",\xAA\x46\xAD\xB7\xAA\x46,0,0,0\n"
                                          ",0,,,0A 1A 2A,,,,,\n,1,,,0A 1A 2A,,,,,\n,2,,,0A 1A 2A,,,,,\n,3,,,0A 1A 2A,,,,,\n"
                                          "1,0,\xBA\x4E,3A,0A 1A 2A 3A,,,,,\n1,0,\xA5\xE1,3A,0A 1A 2A,,,,,\n"
                                          "3,1,\xBA\x4E,4A,0A 1A 2A 4A,,,,,\n3,1,\xA5\xE1,4A,0A 1A 2A,,,,,\n"
                                          "score,0,0,0,0\n";
  std::ofstream(path("a.gif"), std::ios::binary) << "old";
  EXPECT_EQ(run("--animate " + quote(path("a.gif")) + " --hand 1 --from 2 --to 2 " + quote(log)), 2);
  EXPECT_NE(err_.find("hand 1, turns 2 to 2 of " + log + " has no step to show"), std::string::npos) << err_;
  EXPECT_EQ(readAll(path("a.gif")), "old");
  // The turns around the gap animate, and replace the old file whole.
  ASSERT_EQ(run("--animate " + quote(path("a.gif")) + " --hand 1 --from 2 --to 3 " + quote(log)), 0) << err_;
  EXPECT_EQ(readGif(path("a.gif")).frames, 3);  // turn 3's two lines, then the score record
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"a.gif", "err", "gap.csv", "out"}));
}

// The GIF is the output: a hand's summary line, which its replay reaches, is not
// printed on standard output (nor, for a GIF there, mixed into it).
TEST_F(Animate, PrintsNoSummaryOnStandardOutput) {
  for (const std::string hand : {"1", "2"}) {
    ASSERT_EQ(run("--animate " + quote(path("a.gif")) + " --hand " + hand + " " + quote(kLog)), 0) << err_;
    std::ifstream out(path("out"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), "") << "hand " << hand;
    EXPECT_EQ(err_, "") << "hand " << hand;
  }
}

TEST_F(Animate, ALogWithoutTheLogsRefusalsIsStatusOne) {
  EXPECT_EQ(run("--animate " + quote(path("a.gif")) + " --hand 1 " + quote(path("missing.csv"))), 1);
  EXPECT_NE(err_.find("missing.csv: No such file or directory"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(path("a.gif")));
}

// A file that is no log is cut into "hands" at the words it happens to hold; none seats
// the table, so it holds no hand, as --render and the window say too.
TEST_F(Animate, AFileThatHoldsNoHandIsStatusOneWithCheckFirstReason) {
  std::ofstream(path("notes.txt"), std::ios::binary) << "Notes\nthe score was high\n,a,b\nscore\n";
  EXPECT_EQ(run("--animate " + quote(path("a.gif")) + " --hand 1 " + quote(path("notes.txt"))), 1);
  EXPECT_NE(err_.find("notes.txt holds no hand: there is nothing to animate (--check: "), std::string::npos) << err_;
  EXPECT_NE(err_.find("notes.txt:1: line fits no kind of log line; dropped)"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(path("a.gif")));
}

}  // namespace
