// --html on the command line: what it refuses, and what the page it writes holds (the
// log's bytes, only the hands asked for, the position to open at). And the page's Big5
// table, which must decode every byte pair as the desktop's iconv does.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "run_program.h"

#if MAHJONG_WEB
#include "texts/big5.h"
#include "web/big5_table.h"
#endif

namespace {

namespace fs = std::filesystem;
using run_program::Outcome;
using run_program::quote;
using run_program::readAll;

const std::string kLog = TEST_DATA_DIR "/two_hands.csv";

// The tests run the real program through a shell and look at its exit status, its two output
// streams and the files it leaves. Every run in a test writes to the same "out" and "err" files,
// so a result has to be taken from the returned Outcome, not from those files later.
class Html : public testing::Test {
 protected:
  Html() : dir_("html-test-") {}
  std::string path(const std::string& file) const { return dir_.file(file); }
  Outcome run(const std::string& arguments) const {
    return run_program::run("timeout -s KILL 60 " + quote(MAHJONG_REPLAY) + " --html " + arguments + " </dev/null >" +
                                quote(path("out")) + " 2>" + quote(path("err")),
                            path("out"), path("err"));
  }
  run_program::TempDir dir_;
};

// The value of `"key":"…"` or `"key":{…}` in the page's data.
[[maybe_unused]] std::string field(const std::string& page, const std::string& key, char close) {
  const std::string open = "\"" + key + "\":" + (close == '"' ? "\"" : "{");
  const std::size_t at = page.find(open);
  if (at == std::string::npos) return {};
  const std::size_t from = at + open.size();
  // Stops at the first closing character, with no regard for escapes or nesting, so it suits only
  // base64 text and flat objects. For "start":{"line":9} it returns "line":9 without the braces.
  // If the closing character is missing, the rest of the page is returned.
  return page.substr(from, page.find(close, from) - from);
}

// Each digit adds 6 bits, and a byte is taken off the top once 8 are waiting. "TWE=" gives 18
// bits, hence "Ma" with 2 bits left over, which are dropped; the padding ends the loop.
[[maybe_unused]] std::string unbase64(const std::string& text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (const char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // strchr also finds the terminating NUL of its string, so a zero byte would otherwise count as
    // digit 64.
    const char* at = c ? std::strchr(digits, c) : nullptr;
    if (at == nullptr) break;
    value = (value << 6) | static_cast<unsigned>(at - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// The log the page holds, inflated.
[[maybe_unused]] std::string pageLog(const std::string& page) {
  const std::string packed = unbase64(field(page, "log", '"'));
  // Room for 1 MiB: a larger log makes uncompress fail and is reported as "(not zlib)" too.
  std::string out(1 << 20, '\0');
  // Goes in as the room available and comes back as the inflated length, which the final resize
  // needs.
  uLongf size = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                 packed.size()) != Z_OK) {
    return "(not zlib)";
  }
  out.resize(size);
  return out;
}

// Lines `first` to `last` of `bytes`, each with its line end.
[[maybe_unused]] std::string lines(const std::string& bytes, int first, int last) {
  std::string out;
  int line = 1;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (line >= first && line <= last) out += bytes[at];
    // Counted after the copy, so a line end belongs to the line it closes.
    if (bytes[at] == '\n') ++line;
  }
  return out;
}

// The cases outside the #if must give status 2 in a build without the web page as well, so these
// arguments are checked before such a build gives up with status 1.
TEST_F(Html, RefusesBadArgumentsBeforeWritingAnything) {
  const struct {
    std::string arguments;
    std::string errorPart;
  } refused[] = {
      {"--hands 2-1", "--hands needs A-B, hands from 1 with A not above B, not '2-1'"},
      {"--hands 2", "--hands needs A-B"},
      {"--hands 0-1", "--hands needs A-B"},
      {"--hands 1-1 --hands 1-2", "--hands given twice"},
      {"--line 3 --hand 1", "--line cannot be given with --hand or --turn"},
      {"--hand 0", "--hand needs a hand number from 1, not '0'"},
      {"--title a --title b", "--title given twice"},
      {"--size 10x10", "no --size, --caption, --cues or --keep-proportions"},
      {"--cues", "no --size, --caption, --cues or --keep-proportions"},
#if MAHJONG_WEB
      {"--hands 1-3", "--hands 1-3: " + kLog + " has 2 hands"},
      {"--hand 3", "--hand 3: " + kLog + " has 2 hands"},
      {"--line 99999", "line 99999 of " + kLog + " is in no hand"},
      {"--hand 1 --turn 99", "--turn 99: hand 1 of " + kLog + " has turns 1 to"},
      {"--hands 2-2 --hand 1", "--hand 1 is not among --hands"},
#endif
  };
  for (const auto& c : refused) {
    const Outcome r = run(quote(path("page.html")) + " " + c.arguments + " " + quote(kLog));
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.arguments << ": " << r.err;
    // The cases share one output path and nothing is removed between them, so a page written by
    // one case fails the later ones too.
    EXPECT_FALSE(fs::exists(path("page.html"))) << c.arguments;
  }
}

#if MAHJONG_WEB

TEST_F(Html, ThePageHoldsTheLogTheTitleAndWhereItOpens) {
  const Outcome whole = run(quote(path("whole.html")) + " --title 'A <b>&amp; game' --line 9 " + quote(kLog));
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string page = readAll(path("whole.html"));
  EXPECT_EQ(pageLog(page), readAll(kLog));
  EXPECT_EQ(field(page, "start", '}'), "\"line\":9");
  // The title is plain text: an "&amp;" typed in it is escaped again rather than passed through as
  // an entity.
  EXPECT_NE(page.find("<title>A &lt;b&gt;&amp;amp; game</title>"), std::string::npos);
  EXPECT_EQ(page.find("@@"), std::string::npos);  // every mark filled in

  // Hand 2 alone: its lines, counted from 1 in the page.
  const Outcome second = run(quote(path("second.html")) + " --hands 2-2 --hand 2 --turn 1 " + quote(kLog));
  ASSERT_EQ(second.status, 0) << second.err;
  const std::string part = readAll(path("second.html"));
  EXPECT_EQ(pageLog(part), lines(readAll(kLog), 18, 29));
  // Hands are renumbered from the first one the page holds, so hand 2 of the log opens as hand 1.
  EXPECT_EQ(field(part, "start", '}'), "\"hand\":1,\"turn\":1");

  // Standard output takes the same page.
  const Outcome out = run("- --title 'A <b>&amp; game' --line 9 " + quote(kLog));
  ASSERT_EQ(out.status, 0) << out.err;
  // Holds only if the page is the same on every run with these arguments and nothing else goes to
  // standard output.
  EXPECT_EQ(out.out, page);
}

TEST_F(Html, TheOutputMustBeAPageAndNeverTheLog) {
  const Outcome png = run(quote(path("page.png")) + " " + quote(kLog));
  EXPECT_EQ(png.status, 2);
  EXPECT_NE(png.err.find("OUT.html must end in .html"), std::string::npos) << png.err;
  EXPECT_FALSE(fs::exists(path("page.png")));
}

// Every single byte, and every lead byte with every second byte, alone, at the end of a
// text and between ASCII letters, as the desktop decodes them.
TEST(Big5Table, DecodesEveryBytePairAsIconvDoes) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    ASSERT_EQ(web::decodeCp950Table(one), decodeBig5(one)) << "byte " << b;
    ASSERT_EQ(web::decodeCp950Table("a" + one), decodeBig5("a" + one)) << "byte " << b << " at the end";
  }
  // Counted instead of asserted, so a faulty table gives one failure with a total out of 32768
  // pairs, not a message for each.
  int differences = 0;
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int second = 0; second < 0x100; ++second) {
      // The "y" shows whether both decoders go on from the same byte after a pair that is not
      // valid. Appending single chars keeps a zero second byte in the text.
      const std::string text = std::string("x") + static_cast<char>(lead) + static_cast<char>(second) + "y";
      if (web::decodeCp950Table(text) != decodeBig5(text)) ++differences;
    }
  }
  EXPECT_EQ(differences, 0);
}

#else

TEST_F(Html, WithoutTheWebBuildSaysHowToGetIt) {
  const Outcome r = run(quote(path("page.html")) + " " + quote(kLog));
  // Status 1, not the 2 of bad arguments: the command is well formed, but this build cannot carry
  // it out.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("-DMAHJONG_WEB=ON"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(path("page.html")));
}

#endif

}  // namespace
