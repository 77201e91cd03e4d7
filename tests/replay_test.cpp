#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <fstream>
#include <sstream>
#include <tuple>
#include <string>
#include <thread>
#include <vector>

#include "replay/game_log.h"
#include "replay/hand_setup.h"
#include "replay/line_kind.h"
#include "replay/subject.h"
#include "seat_names.h"
#include "tiles/tiles.h"
#include "tiles/words.h"

namespace {

const std::string kWind(words::kWind);
const std::string kTai(words::kTai);
const std::string kDrawn(words::kDrawnHand);
const std::string kDraw(words::kDraw);
const std::string kDiscard(words::kDiscard);
const std::string kSelf(words::kSelfDrawnWin);
const std::string kDealer(words::kDealer);
const std::string kReady(words::kReady);
// Five fields with the wind character in field 1 make a header to both the loader and the replay.
// The leading comma leaves field 0 empty, so no turn number can be read from the line.
const std::string kHeader = ",E" + kWind + "E,0,0,0";  // dealer seat 0, no run, East seat 0

// The last entry gets a line feed too, so a log built here has no half-written last line. Tests
// about a missing line end or CR LF write their bytes out or cut them afterwards.
std::string lines(std::initializer_list<std::string> ls) {
  std::string out;
  for (const auto& l : ls) out += l + "\n";
  return out;
}

// Builds ten fields: the seat in field 1, the hand in field 4 and the bonus tiles in field 9.
// seatLine(2, "0A", "0") gives ",2,,,0A,,,,,0". The line does not name its position at the table;
// that follows from its place after the header, so the order of the four seat lines matters.
std::string seatLine(int seat, const std::string& hand = "0A 1A", const std::string& bonus = "") {
  return "," + std::to_string(seat) + ",,," + hand + ",,,,," + bonus;
}

// The grouping of a log, one hand per entry: each turn group as [its lines' field 0].
std::vector<std::string> shape(const std::string& bytes) {
  GameLog log;
  log.load(bytes);
  std::vector<std::string> hands;
  for (std::uint32_t h = 0; h < log.handCount(); ++h) {
    std::string s;
    // Empty groups are written too, as [], so a bracket's place is its turn number: "1,a" and
    // "score" give [][1 score], with nothing in group 0 and both lines in group 1.
    for (std::uint32_t t = 0; t < log.turnGroupCount(h); ++t) {
      s += "[";
      for (std::uint32_t i = 0; i < log.lineCount(h, t); ++i) {
        std::string_view line = log.line(h, t, i);
        if (i > 0) s += ' ';
        // Without a comma, find gives npos and substr then takes the whole line, as for a bare
        // "score".
        s += line.substr(0, line.find(','));
      }
      s += "]";
    }
    hands.push_back(s);
  }
  return hands;
}

// Lines without a turn number of their own, such as tai and end lines, join the turn group that is
// open. When the turn falls from 15 to 12 the lines so far are thrown away and the hand starts
// again, which leaves twelve empty groups before group 12. A falling turn number does not cut in
// general: the alternating log in the next test goes from 2 back to 1 inside one hand.
TEST(GameLog, FilesLinesIntoHandsAndTurnGroups) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string log;
    V hands;
  };
  // The wind character sits in field 0, the part that shape prints, so the header can be
  // recognised in the expected text.
  const std::string h = "h" + kWind + ",x,0,0,0";  // a five-field line with the wind character
  const std::string pad(37, 'x');
  // In the row "a hand" the space before the first closing bracket stands for the line ",s", whose
  // field 0 is empty: it is filed in group 0 behind the header and prints as nothing.
  const Case cases[] = {
      {"empty file", "", V{}},
      {"a hand", lines({h, ",s", "1,a", "1,b", "2,c", kTai + ",t", "score,1"}),
       V{"[h" + kWind + " ][1 1][2 " + kTai + " score]"}},
      {"CR LF is the same as LF", "1,a\r\n" "score\r\n", V{"[][1 score]"}},
      {"last line without a line end", "score", V{"[score]"}},
      {"blank lines go to group 0", lines({h, "1,a", "", "score"}), V{"[h" + kWind + " ][1 score]"}},
      {"tai before any turn line", lines({kTai + ",t", "score"}), V{"[" + kTai + " score]"}},
      {"turn numbers going down cut the hand", lines({"15,a", "12,b", "score"}), V{"[][][][][][][][][][][][][12 score]"}},
      {"leading digits give the turn", lines({"03,a", "7x,b", "score"}), V{"[][][][03][][][][7x score]"}},
      {"a turn line with score inside does not close", lines({"1,score", "1," + kDrawn, "score"}), V{"[][1 1 score]"}},
      {"end line after end line", lines({"score", kDrawn}), V{"[score]", "[" + kDrawn + "]"}},
      {"five wind fields win over a digit", lines({"3," + kWind + ",0,0,0", "score"}), V{"[3 score]"}},
      {"wind character with other field counts", lines({"x" + kWind + ",1", "score"}), V{"[score]"}},
      {"lines after the last end line are lost", lines({"1,a", "score", "1,b"}), V{"[][1 score]"}},
      {"anything else is dropped", lines({"junk", "1,a", "junk", "score"}), V{"[][1 score]"}},
      // Long fields: the commas, the first one among them, and the line end fall in
      // different blocks of the line scan.
      {"five fields far apart make a header", lines({"3" + pad + "," + kWind + pad + "," + pad + "," + pad + "," + pad, "score"}),
       V{"[3" + pad + " score]"}},
      {"a sixth comma far off makes no header",
       lines({"3" + pad + "," + kWind + "," + pad + "," + pad + "," + pad + "," + pad, "score"}), V{"[][][][3" + pad + " score]"}},
      {"the first comma far into the line", lines({"2" + pad + pad + ",a", "score"}), V{"[][][2" + pad + pad + " score]"}},
  };
  for (const Case& c : cases) EXPECT_EQ(shape(c.log), c.hands) << c.what;
}

// The readings of a header differ on purpose: the file scan's raw line (five fields, 風
// anywhere), the results model's header (five fields, 風 in field 1) and the replay's
// set-up (two or more fields, 風 in field 1). A reading made "the same" as another breaks
// logs that one of them reads today.
TEST(LineKind, HeaderReadingsStayApart) {
  struct Case {
    const char* what;
    std::string line;
    bool filedWithSetUp;
    bool handHeader;  // isHandHeader
    bool opensHand;
  };
  const Case cases[] = {
      {"a header", ",E" + kWind + "E,0,0,0", true, true, true},
      {"wind in field 0", "x" + kWind + ",1,0,0,0", true, false, false},
      {"wind in the last field", ",E,0,0," + kWind, true, false, false},
      {"four fields", ",E" + kWind + "E,0,0", false, false, true},
      {"six fields", ",E" + kWind + "E,0,0,0,", false, false, true},
      {"two fields", "," + kWind, false, false, true},
      {"no wind", ",E,0,0,0", false, false, false},
  };
  for (const Case& c : cases) {
    const text::Fields fields = text::splitAll(c.line, ',');
    EXPECT_EQ(line_kind::filedWithSetUp(c.line), c.filedWithSetUp) << c.what;
    EXPECT_EQ(line_kind::filedWithSetUp(c.line, fields.size() - 1), c.filedWithSetUp) << c.what << " (commas counted)";
    EXPECT_EQ(line_kind::isHandHeader(fields), c.handHeader) << c.what;
    EXPECT_EQ(line_kind::opensHand(fields), c.opensHand) << c.what;
  }
}

// A hand seats the table when the loader put a header and four seat lines in its set-up.
TEST(HandSetup, SeatsTheTableAfterTheLoadersHeader) {
  struct Case {
    const char* what;
    std::string header;
    std::vector<int> seats;
    bool seated;
  };
  const Case cases[] = {
      {"a header and the four seats", kHeader, {2, 0, 3, 1}, true},
      {"the wind word in field 0 still heads a set-up", "x" + kWind + ",1,0,0,0", {0, 1, 2, 3}, true},
      {"a seat twice", kHeader, {0, 1, 1, 3}, false},
      {"three seats", kHeader, {0, 1, 2}, false},
      {"a blank field 0 without the wind word is no header", ",E,0,0,0", {0, 1, 2, 3}, false},
      {"a header of four fields is no header", ",E" + kWind + "E,0,0", {0, 1, 2, 3}, false},
  };
  for (const Case& c : cases) {
    std::string log = c.header + "\n";
    for (int seat : c.seats) log += seatLine(seat) + "\n";
    log += "1,0," + kDraw + ",1A,0A,,,,,\n" + kDrawn + "\n";
    GameLog loaded;
    loaded.load(log);
    ASSERT_EQ(loaded.handCount(), 1u) << c.what;
    EXPECT_EQ(seatsTheTable(loaded, 0), c.seated) << c.what;
    EXPECT_EQ(holdsAHand(loaded), c.seated) << c.what;
  }
}

// Every line of a log as (hand, turn, line number, text), in replay order.
std::vector<std::string> replayOrder(const GameLog& log) {
  std::vector<std::string> out;
  for (std::uint32_t h = 0; h < log.handCount(); ++h) {
    // nextFilledTurn may return its own starting turn, so the search goes on from t + 1; searching
    // from t again would stay on the same group. With no filled group left it gives the group
    // count, which ends the loop.
    for (std::uint32_t t = log.nextFilledTurn(h, 0); t < log.turnGroupCount(h); t = log.nextFilledTurn(h, t + 1)) {
      for (std::uint32_t i = 0; i < log.lineCount(h, t); ++i) {
        out.push_back(std::to_string(h) + "/" + std::to_string(t) + "@" + std::to_string(log.lineNumber(h, t, i)) +
                      " " + std::string(log.line(h, t, i)));
      }
    }
  }
  return out;
}

TEST(GameLog, TurnsThatJumpBackAndForthKeepEveryLineInFileOrderWithItsNumber) {
  // Far more groups than lines would ever need: the loader merges them as it goes.
  std::string log;
  std::vector<std::string> odd, even;
  const int n = 300000;
  for (int i = 0; i < n; ++i) {
    const std::string line = std::to_string(i % 2 + 1) + "," + std::to_string(i);
    log += line + "\n";
    (i % 2 ? even : odd).push_back("0/" + std::to_string(i % 2 + 1) + "@" + std::to_string(i + 1) + " " + line);
  }
  log += "junk\n\n2,last\nscore\n";
  GameLog g;
  ASSERT_TRUE(g.load(log));
  std::vector<std::string> want;
  // Replay order is by turn group first and by file order inside a group. The blank line stands
  // near the end of the file, yet it leads because it is filed in group 0, ahead of the turn 1 and
  // turn 2 lines.
  want.push_back("0/0@" + std::to_string(n + 2) + " ");  // the blank line goes to group 0
  want.insert(want.end(), odd.begin(), odd.end());
  want.insert(want.end(), even.begin(), even.end());
  want.push_back("0/2@" + std::to_string(n + 3) + " 2,last");
  want.push_back("0/2@" + std::to_string(n + 4) + " score");
  EXPECT_EQ(replayOrder(g), want);
  // Of the four lines added after the loop, "junk" uses up number n + 1 but is not stored, so the
  // total grows by three: the blank line, "2,last" and "score".
  EXPECT_EQ(g.totalLines(), static_cast<std::uint64_t>(n) + 3);
}

TEST(GameLog, AHandThatChangesTurnWithoutEndKeepsItsLastGroupAndItsEndLine) {
  std::string log;
  // The sum is even, 1048576 + 50000 = 1098576, so the loop ends on a turn 2 line and the "2,z"
  // that follows continues the same turn instead of changing it.
  const std::uint32_t n = GameLog::kMaxTurnChanges + 50000;
  for (std::uint32_t i = 1; i <= n; ++i) log += i % 2 ? "1,a\n" : "2,b\n";
  log += "2,z\nscore\n1,next\nscore\n";
  std::vector<GameLog::Finding> findings;
  GameLog g;
  ASSERT_TRUE(g.load(log, [&](const GameLog::Finding& f) { findings.push_back(f); }));
  // The bound is passed by 50000 lines in this hand, but it is reported once, at the first line
  // over it.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].line, GameLog::kMaxTurnChanges + 1u);
  EXPECT_NE(findings[0].message.find("changes turn more than 1048576 times"), std::string::npos);
  ASSERT_EQ(g.handCount(), 2u);
  // Half of the first 1048576 lines belong to turn 1. The turn 1 lines after the bound are missing
  // from this count, which shows that they were not stored.
  EXPECT_EQ(g.lineCount(0, 1), GameLog::kMaxTurnChanges / 2);
  const std::uint32_t last = g.lineCount(0, 2) - 1;
  EXPECT_EQ(g.line(0, 2, last), "score");
  // "2,z" is line n + 1 and "score" is line n + 2: lines that are passed over still count in the
  // numbering, so findings and line jumps keep matching the file.
  EXPECT_EQ(g.lineNumber(0, 2, last), n + 2u);
  EXPECT_EQ(g.line(0, 2, last - 1), "2,z");
  EXPECT_EQ(g.line(1, 1, 0), "1,next");  // the next hand starts afresh
}

TEST(GameLog, ALineOverTheBoundIsPassedOverUnstoredInOnePieceOrMany) {
  // One byte over the bound of 67108864, the smallest length that must be refused.
  const std::string huge(GameLog::kMaxLineBytes + 1, 'x');
  const std::string log = "1,a\n" + huge + "\n1,b\nscore\n";
  // The same bytes are loaded from memory and from a stream. A stream can be read in pieces that
  // end inside the long line, and the result must not depend on where they do: the same three
  // lines, the same numbers and one finding.
  for (const bool streamed : {false, true}) {
    std::vector<GameLog::Finding> findings;
    GameLog g;
    auto sink = [&](const GameLog::Finding& f) { findings.push_back(f); };
    std::istringstream in(log);
    ASSERT_TRUE(streamed ? g.load(in, sink) : g.load(log, sink));
    EXPECT_EQ(replayOrder(g), (std::vector<std::string>{"0/1@1 1,a", "0/1@3 1,b", "0/1@4 score"})) << streamed;
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].line, 2u);
    EXPECT_FALSE(findings[0].definedDrop);
    EXPECT_NE(findings[0].message.find("longer than 67108864 bytes"), std::string::npos);
  }
}

TEST(GameLog, ALogInTheWrongEncodingIsNamedAsSuch) {
  const std::string utf8Log = "1,0,\xE6\x91\xB8,1A,1A 2A,,,,,\nscore,0,0,0,0\n";  // 摸 in UTF-8
  const std::string big5Log = lines({kHeader, seatLine(0), "1,0," + kDraw + ",1A,1A,,,,,", "score,0,0,0,0"});
  std::string utf16;
  // The braces make a string of two characters, the letter and a NUL, which is how little-endian
  // UTF-16 stores ASCII. Parentheses would mean a count of NULs instead.
  for (char c : std::string("1,0,x\r\nscore,0,0,0,0\r\n")) utf16 += std::string{c, '\0'};
  struct Case {
    const char* what;
    std::string bytes;
    const char* encoding;  // null: a log to load
  };
  // A byte-order mark decides on its own: the first row is refused although Big5 keywords follow
  // the mark. Without a mark the keywords decide, and Big5 ones win over UTF-8 ones. In the
  // big-endian row, dropping the first byte puts each NUL before its letter, so the text starts at
  // the first comma. NUL bytes alone do not make a log UTF-16.
  const Case cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + big5Log, "UTF-8"},
      {"UTF-8 keywords", utf8Log, "UTF-8"},
      {"UTF-16 little-endian with its mark", "\xFF\xFE" + utf16, "UTF-16"},
      {"UTF-16 big-endian with its mark", "\xFE\xFF" + utf16.substr(1), "UTF-16"},
      {"UTF-16 without a mark", utf16, "UTF-16"},
      {"a Big5 log", big5Log, nullptr},
      {"plain ASCII", "1,a\nscore\n", nullptr},
      {"Big5 and UTF-8 keywords both", big5Log + utf8Log, nullptr},
      {"NUL bytes only", std::string(100, '\0') + "\nscore\n", nullptr},
  };
  for (const Case& c : cases) {
    GameLog g;
    // The third argument is the name that the problem text starts with; bytes in memory have no
    // path to take it from.
    const GameLog::LoadResult result = g.load(c.bytes, {}, "game.csv");
    if (c.encoding) {
      EXPECT_EQ(result.status, GameLog::LoadResult::Status::kWrongEncoding) << c.what;
      EXPECT_EQ(result.problem, std::string("game.csv looks like ") + c.encoding + " text; the log must be Big5") << c.what;
      // These bytes hold a "score" line that would close a hand if they were read as a log, so a
      // count of zero shows that nothing of a refused log is kept.
      EXPECT_EQ(g.handCount(), 0u) << c.what;
    } else {
      EXPECT_TRUE(result) << c.what;
      EXPECT_GE(g.handCount(), 1u) << c.what;
    }
  }
}

// Turn numbers index the groups directly, so a jump from 250 to 99999 makes 100000 groups, of
// which three hold lines. Readers have to use nextFilledTurn to cross such gaps and must expect a
// line count of 0 in between.
TEST(GameLog, TurnNumbersOfAHundredAndMoreAreKept) {
  GameLog log;
  log.load(lines({"1,a", "250,b", "99999,c", "score"}));
  ASSERT_EQ(log.handCount(), 1u);
  EXPECT_EQ(log.turnGroupCount(0), 100000u);
  EXPECT_EQ(log.lineCount(0, 250), 1u);
  EXPECT_EQ(log.line(0, 99999, 0), "99999,c");
  EXPECT_EQ(log.lineCount(0, 500), 0u);
  EXPECT_EQ(log.nextFilledTurn(0, 2), 250u);
  // Starting at the end is allowed and gives the group count, the value that loops like the one in
  // replayOrder test for.
  EXPECT_EQ(log.nextFilledTurn(0, 100000), 100000u);
}

TEST(GameLog, ReportsWhatItDropsWithLineNumbers) {
  std::vector<GameLog::Finding> findings;
  GameLog log;
  // By line: 1 is kept, 2 has a turn above 4294967295, 3 fits no kind of line, 4 closes the hand
  // and 5 opens a hand that is not finished when the input ends.
  log.load(lines({"1,a", "99999999999,b", "junk", "score", "1,c"}),
           [&](const GameLog::Finding& f) { findings.push_back(f); });
  ASSERT_GE(findings.size(), 3u);
  EXPECT_EQ(findings[0].line, 2u);
  // definedDrop separates lines that the format itself leaves out, such as "junk", from lines lost
  // because the loader cannot take them. A caller can use it to tell ordinary noise from real
  // loss.
  EXPECT_FALSE(findings[0].definedDrop);  // a turn number past 32 bits is not the format's own drop
  EXPECT_EQ(findings[1].line, 3u);
  EXPECT_TRUE(findings[1].definedDrop);
  EXPECT_EQ(findings.back().line, 5u);  // the unfinished last hand
  EXPECT_EQ(log.lineNumber(0, 1, 1), 4u);
  EXPECT_EQ(log.lineNumber(0, 1, 0), 1u);
}

TEST(GameLog, ALineJustOverTheBoundInAFileIsPassedOverAndTheHandAfterItKept) {
  // A sparse file: one line of NUL bytes just longer than the bound, then a hand.
  const std::string path = testing::TempDir() + "/long-line.csv";
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const std::string hand = "\n1,a\nscore\n";
  const auto justOver = static_cast<off_t>(GameLog::kMaxLineBytes + 1);
  ASSERT_EQ(::pwrite(fd, hand.data(), hand.size(), justOver), static_cast<ssize_t>(hand.size()));
  ::close(fd);
  std::vector<GameLog::Finding> findings;
  GameLog log;
  EXPECT_TRUE(log.loadFile(path, [&](const GameLog::Finding& f) { findings.push_back(f); }));
  ::unlink(path.c_str());
  ASSERT_EQ(log.handCount(), 1u);
  // The path is already unlinked here, so these lines must come from what the log holds and not
  // from opening the file by name again.
  EXPECT_EQ(log.line(0, 1, 0), "1,a");
  EXPECT_EQ(log.lineNumber(0, 1, 1), 3u);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].line, 1u);
}

TEST(GameLog, AShortFileEndingInAnUnfinishedHandKeepsTheHandsBeforeIt) {
  // A complete hand of more lines than fit in a string's inline buffer, so that the
  // loader's room for a hand's entries lies on the heap, where an overrun is seen;
  // then an unfinished hand of short turn lines, the loader's quick path.
  std::vector<std::string> complete = {kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3)};
  for (int n = 1; n <= 20; ++n) complete.push_back(std::to_string(n) + ",0," + kDraw + ",4A,1A,,,,,");
  complete.push_back("score,0,0,0,0");
  std::string before;
  for (const std::string& l : complete) before += l + "\n";
  const auto firstOpen = complete.size() + 1;
  struct Case {
    const char* what;
    std::size_t size;  // of the whole file, about
    bool header;       // the unfinished hand has a header and seat lines
    bool lastLineEnd;
  };
  const Case cases[] = {
      {"turn lines, well under 4 KiB", 600, false, true},      {"a hand, well under 4 KiB", 600, true, true},
      {"turn lines, just under 4 KiB", 4000, false, true},     {"a hand, just under 4 KiB", 4090, true, true},
      {"no last line end, under 4 KiB", 3000, false, false},   {"a hand, no last line end", 4095, true, false},
      {"turn lines, just over 4 KiB", 4100, false, true},      {"a hand, 4 KiB and more", 5000, true, true},
  };
  const std::string path = testing::TempDir() + "/unfinished-hand.csv";
  for (const Case& c : cases) {
    std::string open;
    std::uint64_t lines = 0;
    if (c.header) {
      for (const std::string& l : {kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3)}) open += l + "\n";
      lines = 5;
    }
    for (int n = 1; before.size() + open.size() < c.size; ++n, ++lines) open += std::to_string(n % 90 + 1) + ",0\n";
    if (!c.lastLineEnd) open.pop_back();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << before + open;
    // Many times over: what lies past a buffer differs from one load to the next.
    for (int run = 0; run < 50; ++run) {
      std::vector<GameLog::Finding> findings;
      GameLog log;
      ASSERT_TRUE(log.loadFile(path, [&](const GameLog::Finding& f) { findings.push_back(f); })) << c.what;
      ASSERT_EQ(log.handCount(), 1u) << c.what;
      EXPECT_EQ(log.line(0, 20, 0), complete[24]) << c.what;
      EXPECT_EQ(log.line(0, 20, 1), "score,0,0,0,0") << c.what;
      // The unfinished hand is dropped as the log format drops it: quietly.
      ASSERT_EQ(findings.size(), 1u) << c.what;
      EXPECT_TRUE(findings[0].definedDrop) << c.what;
      EXPECT_EQ(findings[0].line, firstOpen) << c.what;
      ASSERT_TRUE(log.cutOff().has_value()) << c.what;
      EXPECT_EQ(log.cutOff()->firstLine, firstOpen) << c.what;
      EXPECT_EQ(log.cutOff()->lastLine, firstOpen + lines - 1) << c.what;
      EXPECT_EQ(log.cutOff()->header, c.header ? kHeader : "") << c.what;
      if (testing::Test::HasFailure()) break;
    }
  }
  ::unlink(path.c_str());
}

// A hand loaded from a file may be read again later and is then compared with what was indexed.
// The first hand that differs ends the log: handCount falls to that hand's index, line() gives an
// empty view for it and for the hands after it, and one finding tells of it. Bytes appended behind
// the known hands change nothing.
TEST(GameLog, AFileChangedAfterLoadingEndsTheLogAtTheFirstHandThatChanged) {
  const std::string path = testing::TempDir() + "/changing-log.csv";
  const std::string hand1 = lines({"1,a", "score,1"});
  const std::string hand2 = lines({"1,b", "2,c", "score,2"});
  const std::string hand3 = lines({"1,d", "score,3"});
  struct Case {
    const char* what;
    std::string after;  // the file's bytes once loaded
    std::uint32_t hands;
    bool told;
  };
  // The expected count is the index of the first hand that differs. "cut inside hand 3" leaves
  // hands 0 and 1 whole and gives 2; "emptied" already fails at hand 0 and gives 0.
  const Case cases[] = {
      {"unchanged", hand1 + hand2 + hand3, 3, false},
      {"appended to", hand1 + hand2 + hand3 + lines({"1,e", "score"}), 3, false},
      {"a line of hand 2 changed", hand1 + lines({"1,B", "2,c", "score,2"}) + hand3, 1, true},
      {"a line of hand 2 gone", hand1 + lines({"1,b", "score,2"}) + hand3, 1, true},
      {"cut inside hand 3", hand1 + hand2 + "1,d\n", 2, true},
      {"emptied", "", 0, true},
  };
  for (const Case& c : cases) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the log loads it. The second write further down relies on the same.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << hand1 + hand2 + hand3;
    std::vector<GameLog::Finding> findings;
    GameLog log;
    ASSERT_TRUE(log.loadFile(path, [&](const GameLog::Finding& f) { findings.push_back(f); }));
    ASSERT_EQ(log.handCount(), 3u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.after;
    std::vector<std::string> seen;
    // The bound is a fixed 3 because handCount() can fall while the hands are read. Asking for the
    // hands behind the changed one also shows that no second finding follows.
    for (std::uint32_t h = 0; h < 3; ++h) {
      const std::string_view first = log.line(h, 1, 0);
      if (!first.empty()) seen.emplace_back(first);
    }
    EXPECT_EQ(log.handCount(), c.hands) << c.what;
    EXPECT_EQ(seen.size(), c.hands) << c.what;
    ASSERT_EQ(findings.size(), c.told ? 1u : 0u) << c.what;
    if (c.told) {
      EXPECT_NE(findings[0].message.find("changed on disk"), std::string::npos) << c.what;
    }
    // Lines that still read as before replay as before.
    if (c.hands > 0) {
      EXPECT_EQ(seen[0], "1,a") << c.what;
    }
  }
  ::unlink(path.c_str());
}

// The comparison covers the bytes from a hand's first line to its last, with dropped lines and
// line ends included. An edit between two hands goes unnoticed, while CR LF in place of LF counts
// as a change even though both load to the same lines.
TEST(GameLog, AHandReadAgainIsComparedByAllItsBytesAndNotByWhatLiesBetweenHands) {
  // "junk" fits no kind of line: it is dropped, between hands 1 and 2 and inside hand 2.
  const std::string path = testing::TempDir() + "/dropped-lines.csv";
  const std::string hand1 = lines({"1,a", "score,1"});
  const std::string hand3 = lines({"1,d", "score,3"});
  const std::string before = hand1 + "junk\n" + lines({"1,b", "junk", "2,c", "score,2"}) + hand3;
  struct Case {
    const char* what;
    std::string after;
    std::uint32_t hands;
    bool told;
  };
  const Case cases[] = {
      {"a dropped line between hands edited", hand1 + "JUNK\n" + lines({"1,b", "junk", "2,c", "score,2"}) + hand3, 3,
       false},
      {"a dropped line inside hand 2 edited", hand1 + "junk\n" + lines({"1,b", "JUNK", "2,c", "score,2"}) + hand3, 1,
       true},
      {"hand 2's line ends turned to CR LF", hand1 + "junk\n" + "1,b\r\njunk\r\n2,c\r\nscore,2\r\n" + hand3, 1, true},
  };
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
    std::vector<GameLog::Finding> findings;
    GameLog log;
    ASSERT_TRUE(log.loadFile(path, [&](const GameLog::Finding& f) {
      // Loading reports the "junk" lines too, so findings are filtered down to the one about a
      // changed file; otherwise the counts below would include them.
      if (f.message.find("changed on disk") != std::string::npos) findings.push_back(f);
    }));
    ASSERT_EQ(log.handCount(), 3u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.after;
    // The text is not needed; asking for a line is what makes the log read the hand again and
    // compare it.
    for (std::uint32_t h = 0; h < 3; ++h) (void)log.line(h, 1, 0);
    EXPECT_EQ(log.handCount(), c.hands) << c.what;
    EXPECT_EQ(findings.size(), c.told ? 1u : 0u) << c.what;
  }
  ::unlink(path.c_str());
}

TEST(GameLog, LoadsAFileAndRefusesWhatIsNoLogWithTheSystemsReason) {
  GameLog log;
  EXPECT_TRUE(log.loadFile(TEST_DATA_DIR "/two_hands.csv"));
  EXPECT_EQ(log.handCount(), 2u);
  const std::string loop = testing::TempDir() + "/loop.csv";
  ::unlink(loop.c_str());
  // A link to itself cannot be resolved, so opening it fails with the system's error for too many
  // links. The unlink before it clears a link left by an earlier run, which would make symlink
  // fail.
  ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
  // Each refusal has to carry the path and a reason. A device is refused by its kind: /dev/zero
  // has no end, so trying to read it as a log would not finish.
  const struct {
    std::string path;
    std::string problem;
  } cases[] = {
      {TEST_DATA_DIR, TEST_DATA_DIR ": Is a directory"},
      {TEST_DATA_DIR "/no-such-file", TEST_DATA_DIR "/no-such-file: No such file or directory"},
      {loop, loop + ": Too many levels of symbolic links"},
      {"/dev/zero", "/dev/zero: is a device, not a log file"},
  };
  for (const auto& c : cases) {
    GameLog refused;
    const GameLog::LoadResult result = refused.loadFile(c.path);
    EXPECT_EQ(result.status, GameLog::LoadResult::Status::kUnreadable) << c.path;
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_EQ(refused.handCount(), 0u);
  }
  ::unlink(loop.c_str());
}

// A replay of bytes in memory, with its messages and summary lines kept.
struct Replay {
  // The subject is the first member and is built before the other two, so the stream and the sink
  // are attached in the body, once those exist. Messages given while the log loads are therefore
  // not kept in `messages`. The sink holds `this`, so a Replay has to stay where it was made.
  explicit Replay(std::string bytes) : subject("t.csv", std::move(bytes)) {
    subject.setSummaryStream(summary);
    subject.setMessageSink([this](const std::string& m) { messages.push_back(m); });
  }
  Subject subject;
  std::ostringstream summary;
  std::vector<std::string> messages;
};

std::string oneHand(const std::string& dealerRun = "0") {
  return lines({",E" + kWind + "E,1," + dealerRun + ",2", seatLine(2, "0A", "0"), seatLine(3), seatLine(0), seatLine(1),
                "1,1," + kDraw + ",5B,0A 5B,,,,,", "1,1," + kDiscard + ",5B,0A,,,,,", "2,2," + kDraw + ",1A,0A 1A,,,,,0",
                kTai + ",2,,6,," + kSelf, "score,-2,10,-4,-4"});
}

TEST(Subject, FirstStepSetsUpTheHandAndReadsItsFirstTurnLine) {
  Replay r(oneHand());
  Subject& s = r.subject;
  // Both counts are known from loading, before the first step. Three turn groups means turns 0 to
  // 2, since the header and the seat lines are filed in group 0.
  EXPECT_EQ(s.roundCount, 1u);
  EXPECT_EQ(s.turnCount, 3u);
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.currTurn, 1u);
  EXPECT_EQ(s.currLine, 1u);
  EXPECT_EQ(s.getWind(), "E" + kWind + "E");
  EXPECT_EQ(s.getSeat(), (std::array<std::int32_t, 4>{2, 3, 0, 1}));
  EXPECT_EQ(s.players[2]->position, 0);
  // East is seat 2 at position 0; winds follow the positions round the table.
  EXPECT_EQ(s.players[2]->wind, 0);
  EXPECT_EQ(s.players[3]->wind, 1);
  EXPECT_EQ(s.players[1]->wind, 3);
  EXPECT_EQ(s.getRemainCount(), 64 - 1 - 1);  // one bonus tile, one draw
  EXPECT_EQ(s.currSeat, 1);
  // The result is ordered by position. The header names seat 1 as dealer and seat 1 sits at
  // position 3, so the mark is in the last place.
  EXPECT_EQ(s.getDealer(), (std::array<std::string, 4>{"", "", "", std::string(words::kDealerMark)}));
  EXPECT_TRUE(r.messages.empty());
}

TEST(Subject, ReplaysToTheEndAndWritesTheSummaryLine) {
  Replay r(oneHand());
  int steps = 0;
  while (r.subject.run()) ++steps;
  // The four steps are the set-up together with the first draw, the discard, the second draw, and
  // the tai record together with its score record.
  EXPECT_EQ(steps, 4);
  EXPECT_FALSE(r.subject.run());  // stays used up
  EXPECT_EQ(r.subject.currRound, 1u);
  EXPECT_EQ(r.subject.currTurn, 0u);
  const std::string want = std::string(words::kHandPrefix) + "1" + std::string(words::kHandSuffix) + "  -2  10  -4  -4" +
                           std::string(words::kSeatPrefix) + "2" + std::string(words::kTaiPrefix) + "  2  " + kSelf + "\n";
  EXPECT_EQ(r.summary.str(), want);
  // The score record lists seats 0 to 3 as -2, 10, -4, -4, while getCredit goes by position.
  // Positions 0 to 3 hold seats 2, 3, 0 and 1, which gives -4, -4, -2, 10.
  EXPECT_EQ(r.subject.getCredit(), (std::array<std::string, 4>{"-4", "-4", "-2", "10"}));
  EXPECT_EQ(r.subject.players[1]->creditDelta, 10);
}

// Tai count and scoring text for a tai record, by the dealer's run count.
TEST(Subject, TaiCountAndDealerAnnotation) {
  const std::string annotation2 = std::string(words::kDealerRun) + "2" + std::string(words::kPull) + "2";
  struct Case {
    int base, total;
    std::string text;
    const char* run;
    std::string wantTai, wantText;
  };
  // In the self-drawn rows a total of three times the base, 15 for base 5, leaves the tai at 5; 20
  // with a run of 2 gives 10 and the run text. With no run, or with the dealer already named in
  // the text, the base stands. In the other rows the total is shown, and the run text is added
  // when the total is above the base and the run is not 0. Tai are padded to three places, and a
  // longer number such as 1234 is not cut.
  const Case cases[] = {
      {5, 15, kSelf, "2", "  5", kSelf},
      {5, 20, kSelf, "2", " 10", kSelf + annotation2},
      {5, 16, kSelf, "0", "  5", kSelf},
      {5, 20, kSelf + kDealer, "2", "  5", kSelf + kDealer},
      {4, 9, "x", "2", "  9", "x" + annotation2},
      {4, 5, "x", "0", "  5", "x"},
      {4, 4, "x", "3", "  4", "x"},
      {4, 6, kDealer, "2", "  6", kDealer + annotation2},
      {4, 6, "x", "10", "  6", "x" + std::string(words::kDealerRun) + "10" + std::string(words::kPull) + "10"},
      {1234, 1234, "x", "0", "1234", "x"},
  };
  for (const Case& c : cases) {
    // The tai record carries the base in field 1, the total in field 3 and the text in field 5;
    // the run comes from field 3 of the header.
    Replay r(lines({",E" + kWind + "E,0," + c.run + ",0", seatLine(0), seatLine(1), seatLine(2), seatLine(3),
                    "1,0," + kDraw + ",1A,0A 1A,,,,,",
                    kTai + "," + std::to_string(c.base) + ",," + std::to_string(c.total) + ",," + c.text, "score,1,2,3,4"}));
    while (r.subject.run()) {
    }
    const std::string line = r.summary.str();
    const std::string marker(words::kTaiPrefix);
    // The seat and score part before this marker is the same in each row, so the comparison takes
    // just what follows it, up to the line end.
    const std::size_t at = line.find(marker);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(line.substr(at + marker.size()), c.wantTai + "  " + c.wantText + "\n") << c.base << "/" << c.total;
  }
}

// Tai records that follow each other are read in one step and their summary lines come out in
// reverse, the later winner first. The chain of 20000 makes sure that this order is not reached by
// nesting one call per record, which could use up the stack.
TEST(Subject, SecondWinnerLineComesFirstAndLongChainsDoNotOverflow) {
  std::string log = lines({kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3), "1,0," + kDraw + ",1A,0A,,,,,"});
  log += lines({kTai + ",1,,1,,A", kTai + ",2,,2,,B", "score,0,0,0,0"});
  Replay r(log);
  while (r.subject.run()) {
  }
  const std::string out = r.summary.str();
  EXPECT_LT(out.find("  B\n"), out.find("  A\n"));

  std::string chain = lines({kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3), "1,0," + kDraw + ",1A,0A,,,,,"});
  for (int i = 0; i < 20000; ++i) chain += kTai + ",1,,1,,x\n";
  chain += "score,0,0,0,0\n";
  Replay big(chain);
  while (big.subject.run()) {
  }
  const std::string lines = big.summary.str();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 20000);
}

TEST(Subject, RecordsThatCannotBeAppliedAreSkippedWithFileAndLine) {
  struct Case {
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"1,7," + kDraw + ",1A,0A,,,,,", "t.csv:6: action record's seat \"7\" is not 0 to 3; skipped"},
      {"1,x," + kDraw + ",1A,0A,,,,,", "t.csv:6: action record's seat \"x\" is not 0 to 3; skipped"},
      {"1,0," + kDraw + ",1A", "t.csv:6: action record has 4 fields, 10 needed; skipped"},
      // One field short: the bonus list (field 9) is not there to be read.
      {"1,0," + kDraw + ",1A,0A,,,,", "t.csv:6: action record has 9 fields, 10 needed; skipped"},
      {"1,0,x,,,200,,,,", "t.csv:6: chow entry \"200\" is not a chow code 0 to 125; not shown"},
  };
  for (const Case& c : cases) {
    Replay r(lines({kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3), c.line, "score,1,1,1"}));
    const std::int32_t remain = 64;
    r.subject.run();
    ASSERT_FALSE(r.messages.empty()) << c.line;
    EXPECT_EQ(r.messages[0], c.message);
    if (c.message.find("skipped") != std::string::npos) {
      EXPECT_EQ(r.subject.getRemainCount(), remain);
    }
    r.messages.clear();
    r.subject.run();  // the short score record
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "t.csv:7: score record has 4 fields, 5 needed; skipped");
  }
}

TEST(Subject, BadSeatLinesAndHeadersKeepTheReplayGoing) {
  // The header has an unreadable dealer, an empty run and an East seat out of range, which end up
  // as dealer -1 with run 0. The second seat line names seat 5, which does not exist.
  Replay r(lines({",E" + kWind + "E,x,,9", seatLine(0), ",5,,,0A", seatLine(2), seatLine(3), "1,0," + kDraw + ",1A,0A,,,,,",
                  kDrawn}));
  ASSERT_TRUE(r.subject.run());
  // Position 1 keeps its seat from before (0); the dealer and East cannot be read.
  EXPECT_EQ(r.subject.getSeat(), (std::array<std::int32_t, 4>{0, 0, 2, 3}));
  EXPECT_EQ(r.subject.dealer, (std::pair<std::int32_t, std::int32_t>{-1, 0}));
  EXPECT_EQ(r.subject.getDealer(), (std::array<std::string, 4>{}));
  EXPECT_GE(r.messages.size(), 2u);
  EXPECT_FALSE(r.subject.run());
}

TEST(Subject, HostileBytesAreReplayedWithoutHarm) {
  std::string garbage;
  for (int i = 0; i < 20000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  const std::string longHand = [] {
    std::string h;
    for (int i = 0; i < 400000; ++i) h += "1A ";  // a 1.2 MB field
    return h;
  }();
  const std::string manyCommas(100000, ',');
  const std::string withNul = std::string("1,0,") + kDraw + ",1A,0A\0 1A,,,,,";
  const std::string log = garbage + "\n" +
                          lines({kHeader, seatLine(0, longHand), seatLine(1), seatLine(2), seatLine(3), withNul,
                                 "1," + manyCommas, "2,0," + kDraw + ",1A," + longHand + ",,,,,", kDrawn}) +
                          garbage;
  Replay r(log);
  std::size_t steps = 0;
  while (r.subject.run() && steps < 1000) {
    ++steps;
  }
  EXPECT_LT(steps, 1000u);
  EXPECT_EQ(r.subject.currRound, r.subject.roundCount);
  EXPECT_EQ(r.subject.players[0]->hand.size(), Player::kMaxEntries);  // the rest is cut, with a message
}

TEST(Subject, EmptyAndMissingLogs) {
  Replay empty("");
  EXPECT_EQ(empty.subject.roundCount, 0u);
  EXPECT_EQ(empty.subject.turnCount, 0u);
  EXPECT_FALSE(empty.subject.run());
  // With no hands there is no valid index, not even 0, so both jumps must return without moving
  // the cursor.
  empty.subject.setTurn(0);
  empty.subject.setRound(0);
  EXPECT_EQ(empty.subject.currRound, 0u);

  testing::internal::CaptureStderr();
  Subject missing(TEST_DATA_DIR "/no-such-file.csv");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Open file error!\n");
  EXPECT_EQ(missing.roundCount, 0u);
  EXPECT_FALSE(missing.run());
}

// Two hands: a won one that closes with a score record, then a drawn one.
std::string twoHands() {
  // Hand 0 has turns 1 and 2 and ends 5, -5, 0, 0. Hand 1 has one draw in turn 1 and ends drawn,
  // without a score record. Hand 2 has turns 1 to 3 and ends with a score. Their group counts are
  // 3, 2 and 4, one more than the last turn, which is what turnCount shows after a jump.
  return lines({kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3), "1,0," + kDraw + ",1A,0A 1A,,,,,",
                "1,0," + kDiscard + ",1A,0A,,,,,", "2,1," + kDraw + ",2A,0A 2A,,,,,", kTai + ",1,,1,,x", "score,5,-5,0,0",
                kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3), "1,0," + kDraw + ",1A,0A 1A,,,,,", kDrawn,
                kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3), "1,2," + kDraw + ",3A,0A 3A,,,,,",
                "1,2," + kDiscard + ",3A,0A,,,,,", "2,3," + kDraw + ",4A,0A 4A,,,,,", "2,3," + kDiscard + ",4A,0A,,,,,",
                "3,0," + kDraw + ",5A,0A 5A,,,,,", "score,9,9,9,9"});
}

TEST(Subject, HandJumpsSetTheCredits) {
  Replay r(twoHands());
  Subject& s = r.subject;
  // The value 77 fits no score in the log, so it shows whether the jump really sets the credits or
  // leaves what was there.
  for (auto& p : s.players) p->credit = 77;
  s.setRound(0);
  EXPECT_EQ(s.getCredit(), (std::array<std::string, 4>{"0", "0", "0", "0"}));
  EXPECT_EQ(s.currRound, 0u);
  EXPECT_EQ(s.currTurn, 1u);

  s.setRound(1);
  EXPECT_EQ(s.getCredit(), (std::array<std::string, 4>{"5", "-5", "0", "0"}));
  EXPECT_EQ(s.players[0]->creditDelta, 0);  // the jump leaves the change alone
  EXPECT_EQ(s.turnCount, 2u);

  // Hand 1 has no score record, so the jump to hand 2 has to look further back and take 5, -5, 0,
  // 0 from hand 0. The 3s make sure that this is not just what was left from the jump before.
  for (auto& p : s.players) p->credit = 3;
  s.setRound(2);  // after a drawn hand: the last score record before it, as playback holds them
  EXPECT_EQ(s.getCredit(), (std::array<std::string, 4>{"5", "-5", "0", "0"}));
  EXPECT_EQ(s.currRound, 2u);
  EXPECT_EQ(s.turnCount, 4u);
  EXPECT_TRUE(r.summary.str().empty());

  // Past the last hand: nothing moves.
  const auto before = std::make_tuple(s.currRound, s.currTurn, s.currLine, s.turnCount);
  s.setRound(3);
  // The largest index is tried too, because adding one to it wraps round to 0 and would pass a
  // careless range check.
  s.setRound(0xFFFFFFFFu);
  EXPECT_EQ(std::make_tuple(s.currRound, s.currTurn, s.currLine, s.turnCount), before);
}

TEST(Subject, TurnJumps) {
  Replay r(twoHands());
  Subject& s = r.subject;
  s.setRound(2);
  s.setTurn(1);  // ends after the second record of turn 1
  EXPECT_EQ(s.currTurn, 1u);
  EXPECT_EQ(s.currLine, 2u);
  EXPECT_EQ(s.players[2]->discards.size(), 1u);

  s.setTurn(2);
  EXPECT_EQ(s.currTurn, 2u);
  // The last two steps were a draw and a discard: only the discard's step shows, so the
  // drawn tile of the step before is gone, as are those of the steps on the way.
  EXPECT_TRUE(s.players[3]->drawn.isNone());
  EXPECT_TRUE(s.players[2]->drawn.isNone());

  const auto before = std::make_tuple(s.currRound, s.currTurn, s.currLine);
  s.setTurn(4);  // not below turnCount
  EXPECT_EQ(std::make_tuple(s.currRound, s.currTurn, s.currLine), before);

  s.setTurn(0);  // replays to the end of the log
  EXPECT_EQ(s.currRound, s.roundCount);
  EXPECT_EQ(s.currTurn, 0u);
  EXPECT_FALSE(s.run());
  s.setTurn(1);  // after the end: no hand to restart, and nothing is read
  EXPECT_EQ(s.currRound, s.roundCount);
  EXPECT_FALSE(s.run());
}

// A start of a hand takes the header, four seat lines and a turn line, but this log is over after
// three lines. The step still returns true and leaves the cursor at the end. setTurn(2) then
// passes the range check, as 2 is below the old turnCount of 4, so it has to stop because no hand
// is left.
TEST(Subject, AHandSetUpThatRunsPastTheLogLeavesItUsedUp) {
  // The header is followed by two lines only: the set-up reads past the log's end.
  Replay r(lines({kHeader, "3,0," + kDraw + ",1A,0A,,,,,", "score,1,1,1,1"}));
  Subject& s = r.subject;
  EXPECT_EQ(s.turnCount, 4u);
  EXPECT_TRUE(s.run());
  EXPECT_EQ(s.currRound, s.roundCount);
  EXPECT_EQ(s.currTurn, 0u);
  s.setTurn(2);  // must return: there is no hand left to replay
  EXPECT_FALSE(s.run());
  EXPECT_EQ(s.currTurn, 0u);
}

// The four lines after the false header name seats 1, 2, 3 and 0 in field 1, so they can pass for
// its seat lines, and the turn 3 line for the first record. A set-up started in the middle of a
// hand must still move the cursor forward.
TEST(Subject, AHeaderLikeTurnLineDoesNotSendTheReplayRoundForEver) {
  // "2,1E,..." has the wind character in field 1 but ten fields: a turn line of turn 2
  // that the replay takes for a header.
  Replay r(lines({kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3), "1,0," + kDraw + ",1A,0A,,,,,",
                  "2,1" + kWind + "," + kDiscard + ",1A,0A,,,,,", "2,1,x,,,,,,,", "2,2,x,,,,,,,", "2,3,x,,,,,,,",
                  "2,0,x,,,,,,,", "3,0,x,,,,,,,", kDrawn}));
  int steps = 0;
  while (r.subject.run() && steps < 100) ++steps;
  EXPECT_LT(steps, 100);
  r.subject.setRound(0);
  r.subject.setTurn(0);  // replays to the end
  EXPECT_EQ(r.subject.currRound, r.subject.roundCount);
}

TEST(Subject, AHandWhoseFirstTurnIsTwoReadsThatLineTwice) {
  Replay r(lines({kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3), "2,0," + kDraw + ",1A,0A,,,,,", kDrawn}));
  ASSERT_TRUE(r.subject.run());
  EXPECT_EQ(r.subject.currTurn, 1u);
  EXPECT_EQ(r.subject.currLine, 1u);
  EXPECT_EQ(r.subject.getRemainCount(), 63);
  ASSERT_TRUE(r.subject.run());  // the same draw again
  EXPECT_EQ(r.subject.getRemainCount(), 62);
}

TEST(Subject, TurnJumpPastTheHandsLastTurnRunsIntoTheNextHands) {
  Replay r(twoHands());
  Subject& s = r.subject;
  s.setRound(0);  // turnCount is 3 for hand 0
  // setRound has already done the first draw of hand 0. The four steps are its discard, the draw
  // of turn 2, the tai and score records, and the set-up of hand 1.
  s.run();
  s.run();
  s.run();
  s.run();  // now in hand 1, which has only turn 1; turnCount is still 3
  EXPECT_EQ(s.currRound, 1u);
  s.setTurn(2);
  // Hand 1 is replayed, then hand 2 up to its turn 2.
  EXPECT_EQ(s.currRound, 2u);
  EXPECT_EQ(s.currTurn, 2u);
}

// Moves a viewer offers: stepping back, going to a line, turn steps, hand ends, another log.

const std::string kSample = TEST_DATA_DIR "/../../assets/logs/test2.csv";

std::string ids(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& name : list) out += " " + name;
  return out;
}

// Everything a position holds that playback and drawing read. turnCount is written as
// the turn groups of the cursor's hand: what a jump sets.
std::string snapshot(Subject& s) {
  std::ostringstream o;
  const std::uint32_t hand = std::min(s.currRound, s.roundCount - 1);
  o << "cursor " << s.currRound << "/" << s.currTurn << "/" << s.currLine << " turns " << s.turnCount << " (hand has "
    << s.logs.turnGroupCount(hand) << ")\n";
  o << "table " << s.remainCount << " " << s.currSeat << " " << s.dealer.first << "," << s.dealer.second << " "
    << s.seats[0] << s.seats[1] << s.seats[2] << s.seats[3] << " " << s.windText << "\n";
  for (const auto& p : s.players) {
    o << "seat " << p->position << " " << p->wind << " " << p->credit << " " << p->creditDelta << " "
      << seat_names::name(p->drawn) << " " << static_cast<int>(p->action) << "\n hand" << ids(seat_names::names(p->hand))
      << "\n door" << ids(seat_names::door(*p)) << "\n bonus" << ids(seat_names::names(p->bonus)) << "\n discards"
      << ids(seat_names::discards(*p));
    o << "\n";
  }
  return o.str();
}

// Forward playback leaves turnCount as the last load or jump set it, while a step back or a jump
// sets it to the count of the hand it lands in. Putting the jump's value in for the moment lets
// the two kinds of state be compared; the kept value is restored so that playback goes on
// unchanged.
std::string withJumpTurnCount(Subject& s) {
  const std::uint32_t kept = s.turnCount;
  s.turnCount = s.logs.turnGroupCount(std::min(s.currRound, s.roundCount - 1));
  std::string out = snapshot(s);
  s.turnCount = kept;
  return out;
}

// Forward playback from the log's start: the state after each step, before its paint.
std::vector<std::string> playback(const std::string& path) {
  Subject s(path, [](const std::string&) {});
  std::ostringstream quiet;
  s.setSummaryStream(quiet);
  std::vector<std::string> states;
  while (s.run()) {
    states.push_back(withJumpTurnCount(s));
  }
  return states;
}

class SampleGame : public testing::Test {
 protected:
  SampleGame() : subject(kSample, [this](const std::string& m) { messages.push_back(m); }) {
    subject.setSummaryStream(summary);
  }
  static void SetUpTestSuite() {
    forward = new std::vector<std::string>(playback(kSample));
  }
  static void TearDownTestSuite() {
    delete forward;
    forward = nullptr;
  }
  // Playback from the start up to step k (0-based), as the window plays it.
  void playTo(std::size_t k) {
    subject.setRound(0);
    for (std::size_t i = 0; i < k; ++i) {
      ASSERT_TRUE(subject.run());
    }
  }

  static std::vector<std::string>* forward;
  Subject subject;
  std::ostringstream summary;
  std::vector<std::string> messages;
};
std::vector<std::string>* SampleGame::forward = nullptr;

TEST_F(SampleGame, CoversWonSelfDrawnDoubleAndDrawnHands) {
  // What makes the sample worth stepping through: its hands end in every way.
  std::ostringstream lines;
  Subject s(kSample);
  s.setSummaryStream(lines);
  while (s.run()) {
  }
  const std::string text = lines.str();
  EXPECT_NE(text.find(words::kSelfDrawnWin), std::string::npos);
  std::size_t drawn = 0;
  std::size_t wins = 0;
  for (std::uint32_t h = 0; h < s.roundCount; ++h) {
    const std::uint32_t last = s.logs.turnGroupCount(h) - 1;
    const std::string_view end = s.logs.line(h, last, s.logs.lineCount(h, last) - 1);
    drawn += end.substr(0, end.find(',')) == words::kDrawnHand;
  }
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) ++wins;
  EXPECT_GE(drawn, 1u);
  EXPECT_GT(wins + drawn, s.roundCount);  // one hand has two winners
}

TEST_F(SampleGame, OneStepBackFromEveryStepIsTheStepBeforeInPlayback) {
  ASSERT_GT(forward->size(), 100u);
  // Playback starts over for each k, so a fault in one step back cannot carry over into the next
  // comparison. The summary is emptied after the playback, so that the last check sees just what
  // stepBack printed.
  for (std::size_t k = 1; k < forward->size(); ++k) {
    playTo(k);
    summary.str("");
    ASSERT_TRUE(subject.stepBack()) << "step " << k;
    ASSERT_EQ(snapshot(subject), (*forward)[k - 1]) << "back from step " << k;
    EXPECT_EQ(summary.str(), "") << "back from step " << k;
  }
}

TEST_F(SampleGame, StepsBackFromTheEndToTheFirstStepAndNoFurther) {
  while (subject.run()) {
  }
  summary.str("");
  for (std::size_t k = forward->size(); k-- > 0;) {
    ASSERT_TRUE(subject.stepBack()) << "to step " << k;
    ASSERT_EQ(snapshot(subject), (*forward)[k]) << "to step " << k;
  }
  const std::string first = snapshot(subject);
  EXPECT_FALSE(subject.stepBack());
  EXPECT_EQ(snapshot(subject), first);
  EXPECT_EQ(summary.str(), "");
}

TEST_F(SampleGame, NothingToStepBackToBeforeTheFirstStep) {
  const std::string loaded = snapshot(subject);
  EXPECT_FALSE(subject.stepBack());
  EXPECT_EQ(snapshot(subject), loaded);
}

TEST_F(SampleGame, AHandJumpGivesTheCreditsPlaybackHoldsOnEnteringTheHand) {
  // Playback's credits at each hand's first step.
  std::vector<std::array<std::string, 4>> entering;
  {
    Subject s(kSample);
    std::ostringstream quiet;
    s.setSummaryStream(quiet);
    std::uint32_t hand = UINT32_MAX;
    while (s.run()) {
      if (s.currRound != hand) entering.push_back(s.getCredit());
      hand = s.currRound;
    }
  }
  ASSERT_EQ(entering.size(), subject.roundCount);
  // From the last hand back to the first, so that no jump starts from the hand before.
  for (std::uint32_t n = subject.roundCount; n-- > 0;) {
    subject.setRound(n);
    EXPECT_EQ(subject.getCredit(), entering[n]) << "hand " << n + 1;
  }
}

TEST_F(SampleGame, TurnStepsGoOneTurnAtATimeThroughEveryHand) {
  subject.run();
  auto where = [&] { return std::make_tuple(subject.currRound, subject.currTurn, subject.currLine); };
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> visited{where()};
  while (subject.turnForward()) {
    const auto now = where();
    ASSERT_LT(visited.back(), now);
    if (std::get<0>(now) == std::get<0>(visited.back())) {
      EXPECT_LE(std::get<1>(now), std::get<1>(visited.back()) + 2);
    }
    visited.push_back(now);
    ASSERT_LT(visited.size(), 10000u);
  }
  EXPECT_EQ(subject.currRound, subject.roundCount - 1);
  // As the turn box would: the box's value plus one.
  subject.setRound(1);
  const std::uint32_t box = subject.currTurn;
  ASSERT_TRUE(subject.turnForward());
  const std::string stepped = snapshot(subject);
  subject.setRound(1);
  subject.setTurn(box + 1);
  EXPECT_EQ(snapshot(subject), stepped);

  // And back again, from the end of the log.
  while (subject.run()) {
  }
  summary.str("");
  auto last = where();
  std::size_t moves = 0;
  while (subject.turnBack()) {
    const auto now = where();
    ASSERT_LT(now, last);
    last = now;
    ASSERT_LT(++moves, 10000u);
  }
  EXPECT_EQ(std::get<0>(last), 0u);
  EXPECT_EQ(summary.str().find(words::kHandPrefix), std::string::npos);  // going back prints no result
}

TEST_F(SampleGame, HandStartAndEndAreItsFirstAndLastSteps) {
  subject.setRound(2);
  subject.setTurn(5);
  subject.goToHandEnd();
  EXPECT_EQ(subject.currRound, 2u);
  const std::string end = snapshot(subject);
  ASSERT_TRUE(subject.run());
  EXPECT_EQ(subject.currRound, 3u);  // the next step starts the next hand
  ASSERT_TRUE(subject.stepBack());
  EXPECT_EQ(snapshot(subject), end);
  subject.goToHandStart();
  EXPECT_EQ(subject.currRound, 2u);
  const std::string start = snapshot(subject);
  ASSERT_TRUE(subject.stepBack());
  EXPECT_EQ(subject.currRound, 1u);  // the hand before
  subject.goToHandEnd();
  ASSERT_TRUE(subject.run());
  // The subject came into hand 2 by playback from hand 1, so its turnCount is still that of hand
  // 1; the saved start has the count set by a jump.
  EXPECT_EQ(withJumpTurnCount(subject), start);
}

TEST(Subject, ATurnJumpToATurnTheHandSkipsStopsAtItsNextTurn) {
  const std::string seatLines = lines({kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3)});
  const std::string nextHand = lines({kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3),
                                      "1,3," + kDraw + ",4A,0A 4A,,,,,", "2,3," + kDiscard + ",4A,0A,,,,,", "score,1,1,1,1"});
  const struct {
    const char* what;
    std::string log;
    std::uint32_t skipped;
    std::uint32_t next;
  } cases[] = {
      {"turn 2 of turns 1 and 3",
       seatLines + lines({"1,0," + kDraw + ",1A,0A 1A,,,,,", "1,0," + kDiscard + ",1A,0A,,,,,",
                          "3,1," + kDraw + ",2A,0A 2A,,,,,", "3,1," + kDiscard + ",2A,0A,,,,,",
                          "3,2," + kDraw + ",3A,0A 3A,,,,,", kDrawn}) + nextHand,
       2, 3},
      // The set-up leaves the cursor at turn 1 whatever the hand's first turn is.
      {"turn 1 of a hand that starts at turn 2",
       seatLines + lines({"2,0," + kDraw + ",2A,1A,,,,,", "2,0," + kDiscard + ",2A,1A,,,,,", "3,1," + kDraw + ",3A,1B,,,,,",
                          "3,1," + kDiscard + ",3A,1B,,,,,", kDrawn}) + nextHand,
       1, 2},
      {"turns 1 and 2 of a hand that starts at turn 3",
       seatLines + lines({"3,0," + kDraw + ",2A,1A,,,,,", "3,0," + kDiscard + ",2A,1A,,,,,", "4,1," + kDraw + ",3A,1B,,,,,",
                          kDrawn}) + nextHand,
       1, 3},
      {"turn 2 of a hand that starts at turn 3",
       seatLines + lines({"3,0," + kDraw + ",2A,1A,,,,,", "3,0," + kDiscard + ",2A,1A,,,,,", "4,1," + kDraw + ",3A,1B,,,,,",
                          kDrawn}) + nextHand,
       2, 3},
  };
  for (const auto& c : cases) {
    Replay skipped(c.log);
    skipped.subject.setRound(0);
    skipped.subject.setTurn(c.skipped);
    EXPECT_EQ(skipped.subject.currRound, 0u) << c.what;
    EXPECT_EQ(skipped.subject.currTurn, c.next) << c.what;
    Replay next(c.log);
    next.subject.setRound(0);
    next.subject.setTurn(c.next);
    EXPECT_EQ(snapshot(skipped.subject), snapshot(next.subject)) << c.what;
  }
}

// The fixture's lines, numbered as --check numbers them.
std::string numberedHands() {
  return lines({kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3),            // 1-5
                "1,0," + kDraw + ",1A,0A 1A,,,,,", "1,0," + kDiscard + ",1A,0A,,,,,",  // 6, 7
                "2,1," + kDraw + ",2A,0A 2A,,,,,", kTai + ",1,,1,,x", "score,5,-5,0,0",  // 8-10
                kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3),            // 11-15
                "1,0," + kDraw + ",1A,0A 1A,,,,,", "junk", kDrawn,                      // 16-18
                kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3),            // 19-23
                "1,2," + kDraw + ",3A,0A 3A,,,,,", "1,2," + kDiscard + ",3A,0A,,,,,",  // 24, 25
                "2,3," + kDraw + ",4A,0A 4A,,,,,", "score,9,9,9,9", "1,0,after,,,,,,,"});  // 26-28
}

TEST(Subject, ALineNamesTheStepThatReadsIt) {
  const struct {
    const char* what;
    std::uint64_t line;
    std::size_t step;  // in playback, from 1
  } cases[] = {
      {"the header of the first hand", 1, 1},
      {"a seat line", 3, 1},
      {"the first record", 6, 1},
      {"an ordinary record", 7, 2},
      {"a tai record", 9, 4},
      {"a score record read with its tai record", 10, 4},
      {"the second hand's header", 11, 5},
      {"the drawn-hand line, read with the next hand's start", 18, 6},
      {"a seat line of the third hand", 21, 6},
      {"the last score record", 27, 9},
  };
  std::vector<std::string> states;
  {
    Replay r(numberedHands());
    while (r.subject.run()) {
      states.push_back(withJumpTurnCount(r.subject));
    }
  }
  for (const auto& c : cases) {
    Replay r(numberedHands());
    r.subject.run();
    ASSERT_TRUE(r.subject.goToLine(c.line)) << c.what;
    EXPECT_EQ(snapshot(r.subject), states.at(c.step - 1)) << c.what;
  }
}

TEST(Subject, ALineOfTheNextHandIsReachedFromAnywhereInTheHandBefore) {
  // From each place in a hand, a line of the hand after it: the jump lands on the step
  // playback reaches it with, in that hand, and stepping on goes on from there.
  const struct {
    const char* what;
    std::size_t from;  // playback steps taken first
    std::uint64_t line;
    std::size_t step;  // the step, in playback from 1, that reads the line
    std::uint32_t hand;
  } cases[] = {
      {"the next hand's header, from its first step", 1, 11, 5, 1},
      {"the next hand's header, from its last step", 4, 11, 5, 1},
      {"a seat line of the next hand, from the middle", 2, 13, 5, 1},
      {"the next hand's first record, from its last step", 4, 16, 5, 1},
      {"the drawn-hand line, read with the hand after's start", 5, 18, 6, 2},
      {"the third hand's first discard, from the second hand", 5, 25, 7, 2},
  };
  std::vector<std::string> states;
  {
    Replay r(numberedHands());
    while (r.subject.run()) states.push_back(withJumpTurnCount(r.subject));
  }
  for (const auto& c : cases) {
    Replay r(numberedHands());
    for (std::size_t i = 0; i < c.from; ++i) ASSERT_TRUE(r.subject.run()) << c.what;
    ASSERT_TRUE(r.subject.goToLine(c.line)) << c.what;
    EXPECT_EQ(r.subject.currRound, c.hand) << c.what;
    EXPECT_EQ(snapshot(r.subject), states.at(c.step - 1)) << c.what;
    if (c.step < states.size()) {
      ASSERT_TRUE(r.subject.run()) << c.what;
      EXPECT_EQ(withJumpTurnCount(r.subject), states.at(c.step)) << c.what;
    }
  }
}

TEST(Subject, ALineReadTwiceNamesItsLastReading) {
  // The first turn line is numbered 2: it is read by the set-up step and again by the
  // next; the drawn-hand line at the log's end is read by the run that finds it used up.
  const std::string log = lines({kHeader, seatLine(0), seatLine(1), seatLine(2), seatLine(3), "2,0," + kDraw + ",1A,0A,,,,,", kDrawn});
  Replay r(log);
  ASSERT_TRUE(r.subject.goToLine(6));
  EXPECT_EQ(r.subject.getRemainCount(), 62);  // the draw applied twice
  EXPECT_TRUE(r.subject.run() == false);
  ASSERT_TRUE(r.subject.goToLine(7));
  EXPECT_EQ(r.subject.currRound, r.subject.roundCount);
  EXPECT_TRUE(r.subject.stepBack());
  EXPECT_EQ(r.subject.getRemainCount(), 62);
}

TEST(Subject, ALineThatNoStepReadsChangesNothing) {
  const struct {
    const char* what;
    std::uint64_t line;
  } cases[] = {
      {"line 0", 0},
      {"a dropped line inside a hand", 17},
      {"a line after the last end line", 28},
      {"past the end of the file", 29},
      {"far past it", UINT64_MAX},
  };
  for (const auto& c : cases) {
    Replay r(numberedHands());
    r.subject.setRound(1);
    const std::string before = snapshot(r.subject);
    EXPECT_FALSE(r.subject.goToLine(c.line)) << c.what;
    EXPECT_EQ(snapshot(r.subject), before) << c.what;
    EXPECT_TRUE(r.summary.str().empty()) << c.what;
    ASSERT_TRUE(r.subject.run()) << c.what;  // and playback goes on from where it was
  }
}

TEST(Subject, OpeningAnotherLogStartsItAfreshAndAFailureKeepsTheOldOne) {
  Replay r(numberedHands());
  Subject& s = r.subject;
  s.setRound(2);
  s.run();
  ASSERT_NE(s.latestDiscard().owner, nullptr);
  const std::string kept = snapshot(s);

  const std::string utf8 = testing::TempDir() + "/open-utf8.csv";
  {
    std::ofstream(utf8, std::ios::binary) << "\xEF\xBB\xBF" << numberedHands();
  }
  const struct {
    std::string path;
    GameLog::LoadResult::Status status;
  } refused[] = {
      {TEST_DATA_DIR "/no-such-file.csv", GameLog::LoadResult::Status::kUnreadable},
      {TEST_DATA_DIR, GameLog::LoadResult::Status::kUnreadable},
      {utf8, GameLog::LoadResult::Status::kWrongEncoding},
  };
  for (const auto& c : refused) {
    testing::internal::CaptureStderr();
    const GameLog::LoadResult result = s.open(c.path);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_NE(result.problem.find(c.path), std::string::npos) << result.problem;
    EXPECT_EQ(s.fileName(), "t.csv");
    EXPECT_EQ(s.loadProblem(), "");
    EXPECT_EQ(snapshot(s), kept) << c.path;
  }
  ::unlink(utf8.c_str());

  const Subject* address = &s;
  ASSERT_TRUE(s.open(kSample));
  EXPECT_EQ(&s, address);
  EXPECT_EQ(s.fileName(), kSample);
  EXPECT_EQ(s.latestDiscard().owner, nullptr);
  Subject fresh(kSample);
  EXPECT_EQ(snapshot(s), snapshot(fresh));
  EXPECT_EQ(s.roundCount, fresh.roundCount);
  EXPECT_EQ(s.turnCount, fresh.turnCount);
  EXPECT_FALSE(s.stepBack());  // nothing before the new log's start
  // One after the other: the latest discard is the table's, shared by every engine.
  auto play = [](Subject& e) {
    std::ostringstream quiet;
    e.setSummaryStream(quiet);
    for (int i = 0; i < 40; ++i) {
      EXPECT_TRUE(e.run());
    }
    return snapshot(e);
  };
  EXPECT_EQ(play(s), play(fresh));

  // An unusable log at construction is replaced by a good one.
  testing::internal::CaptureStderr();
  Subject missing(TEST_DATA_DIR "/no-such-file.csv");
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(missing.loadProblem().empty());
  ASSERT_TRUE(missing.open(kSample));
  EXPECT_EQ(missing.loadProblem(), "");
  EXPECT_EQ(missing.loadStatus(), GameLog::LoadResult::Status::kLoaded);
  EXPECT_TRUE(missing.run());
}


// Indexing on demand and following a growing file: what a whole load gives, reached a
// piece at a time.

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes, bool append = false) {
  // The stream is closed at the end of the statement, so the bytes can be read once the call
  // returns. Without `append` the file is emptied and filled again under the same name, which a
  // log that has it open sees as a rewrite and not as another file.
  std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << bytes;
}

// The sample game a dozen times over: more than the loader reads at once.
const std::string& bigLog() {
  // Built at the first call and shared by the tests of this process; the process id in the name
  // keeps test programs running side by side from writing to the same file. More than two read
  // pieces are needed so that a first read cannot reach the end.
  static const std::string path = [] {
    const std::string p = testing::TempDir() + "/on-demand-" + std::to_string(::getpid()) + ".csv";
    const std::string game = readFile(TEST_DATA_DIR "/../../assets/logs/full_game.csv");
    std::string bytes;
    while (bytes.size() <= 2 * GameLog::kReadPiece) bytes += game;
    writeFile(p, bytes);
    return p;
  }();
  return path;
}

TEST(IndexedOnDemand, EveryMoveReadsOnAsFarAsItNeedsAndLandsWhereAWholeLoadDoes) {
  struct Case {
    const char* what;
    // `hands` in the log, `known` of them indexed at first on demand.
    std::function<void(Subject&, std::uint32_t hands, std::uint32_t known)> move;
    bool readsAll;
  };
  const Case cases[] = {
      {"first step", [](Subject& s, std::uint32_t, std::uint32_t) { s.run(); }, false},
      {"jump to the last hand", [](Subject& s, std::uint32_t hands, std::uint32_t) { s.setRound(hands - 1); }, true},
      {"jump to a hand past the first piece, then a turn", [](Subject& s, std::uint32_t hands, std::uint32_t) {
         s.setRound(hands * 2 / 3);
         s.setTurn(5);
       }, false},
      {"jump past the last hand", [](Subject& s, std::uint32_t hands, std::uint32_t) { s.setRound(hands); }, true},
      {"a line of the last hand", [](Subject& s, std::uint32_t, std::uint32_t) {
         const std::uint64_t lines = static_cast<std::uint64_t>(std::count(
             std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(bigLog(), std::ios::binary)),
             std::istreambuf_iterator<char>(), '\n'));
         EXPECT_TRUE(s.goToLine(lines - 3));
       }, true},
      {"turns forward out of the first piece", [](Subject& s, std::uint32_t, std::uint32_t known) {
         s.setRound(known - 1);
         while (s.currRound < known + 1 && s.turnForward()) {
         }
       }, false},
      {"play to the end", [](Subject& s, std::uint32_t, std::uint32_t) {
         while (s.run()) {
  }
       }, true},
  };
  for (const Case& c : cases) {
    std::ostringstream wholeSummary, lazySummary;
    Subject whole(bigLog(), [](const std::string&) {});
    Subject lazy(bigLog(), [](const std::string&) {}, {}, Subject::Indexing::kOnDemand);
    whole.setSummaryStream(wholeSummary);
    lazy.setSummaryStream(lazySummary);
    ASSERT_GT(lazy.roundCount, 0u) << c.what;
    ASSERT_LT(lazy.roundCount, whole.roundCount) << c.what;
    ASSERT_FALSE(lazy.logComplete()) << c.what;
    const std::uint32_t known = lazy.roundCount;
    c.move(whole, whole.roundCount, known);
    c.move(lazy, whole.roundCount, known);
    EXPECT_EQ(snapshot(lazy), snapshot(whole)) << c.what;
    EXPECT_EQ(lazySummary.str(), wholeSummary.str()) << c.what;
    EXPECT_EQ(lazy.usedUp(), whole.usedUp()) << c.what;
    if (c.readsAll) {
      EXPECT_EQ(lazy.roundCount, whole.roundCount) << c.what;
    } else {
      EXPECT_LT(lazy.roundCount, whole.roundCount) << c.what;
    }
    // Whatever was read on demand, the rest comes a budget at a time.
    while (!lazy.logComplete()) lazy.takeInMore(256 << 10);
    EXPECT_EQ(lazy.roundCount, whole.roundCount) << c.what;
  }
}

TEST(IndexedOnDemand, APipeIsReadOnAsPlaybackReachesItsHands) {
  // A pipe's hands are kept in memory, which grows under the hands already read.
  const std::string bytes = readFile(bigLog());
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::write(ends[1], bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 65536));
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
  });
  std::ostringstream lazySummary, wholeSummary;
  {
    Subject lazy("/dev/fd/" + std::to_string(ends[0]), [](const std::string&) {}, {}, Subject::Indexing::kOnDemand);
    lazy.setSummaryStream(lazySummary);
    EXPECT_FALSE(lazy.logComplete());
    Subject whole(bigLog(), [](const std::string&) {});
    whole.setSummaryStream(wholeSummary);
    while (lazy.run()) {
  }
    while (whole.run()) {
  }
    EXPECT_TRUE(lazy.logComplete());
    EXPECT_EQ(lazy.roundCount, whole.roundCount);
    EXPECT_EQ(snapshot(lazy), snapshot(whole));
  }
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(lazySummary.str(), wholeSummary.str());
}

// A log followed while it is written: two hands, the second with a dealer run.
std::string followedHands() { return oneHand() + oneHand("1"); }

// The hands of a log, each as its lines joined.
std::vector<std::string> handTexts(const GameLog& log) {
  std::vector<std::string> hands;
  for (std::uint32_t h = 0; h < log.handCount(); ++h) {
    std::string text;
    for (std::uint32_t t = 0; t < log.turnGroupCount(h); ++t) {
      // The bar after each line keeps line borders in the text, so two lines run together or one
      // split in two do not compare as equal.
      for (std::uint32_t i = 0; i < log.lineCount(h, t); ++i) text += std::string(log.line(h, t, i)) + "|";
    }
    hands.push_back(text);
  }
  return hands;
}

// A followed file can be seen at any moment of being written, so the cut goes through every byte
// position, with the empty and the full file included. A hand counts once the line feed of its end
// line is there; "score" without it could still grow. After the rest is appended, the hands must
// be those of a load in one go.
TEST(FollowedLog, AHandIsTakenInOnceItsEndLineAndItsLineEndAreWritten) {
  const std::string path = testing::TempDir() + "/followed-" + std::to_string(::getpid()) + ".csv";
  const std::string bytes = followedHands();
  GameLog reference;
  reference.load(bytes);
  ASSERT_EQ(reference.handCount(), 2u);
  // Where each hand's end line ends, its line end included.
  std::vector<std::size_t> ends;
  for (std::size_t at = bytes.find("score"); at != std::string::npos; at = bytes.find("score", at + 1)) {
    ends.push_back(bytes.find('\n', at) + 1);
  }
  // Written in two pieces, cut at every byte: in a line, at its CR-less end, between lines.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    writeFile(path, bytes.substr(0, cut));
    GameLog log;
    // kAllHands asks for as much as the file holds, and `true` marks it as followed. The load
    // succeeds even for an empty file, as hands may still come.
    ASSERT_TRUE(log.loadFile(path, {}, {GameLog::kAllHands, true})) << cut;
    // The ends are positions just past the line feed. A cut right before it therefore gives one
    // hand fewer than a cut right after it.
    const auto complete = static_cast<std::uint32_t>(std::count_if(ends.begin(), ends.end(), [&](std::size_t e) { return e <= cut; }));
    EXPECT_EQ(log.handCount(), complete) << "cut at byte " << cut;
    EXPECT_FALSE(log.atEnd());
    writeFile(path, bytes.substr(cut), true);
    log.indexAll();
    EXPECT_EQ(handTexts(log), handTexts(reference)) << "cut at byte " << cut;
    EXPECT_FALSE(log.atEnd()) << "a followed log goes on until told";
    log.finishInput();
    EXPECT_TRUE(log.atEnd());
    EXPECT_EQ(log.handCount(), 2u);
  }
  ::unlink(path.c_str());
}

TEST(FollowedLog, ALastLineWithoutItsLineEndCountsOnlyOnceTheInputIsOver) {
  const std::string path = testing::TempDir() + "/no-line-end-" + std::to_string(::getpid()) + ".csv";
  std::string bytes = followedHands();
  bytes.pop_back();  // the last end line has no line end
  struct Case {
    const char* what;
    bool follow;
    std::uint32_t before;  // hands before the input is over
  };
  // The file holds two hands, the second without its last line feed. Reading to the end of a file
  // that is not followed closes that line and gives 2. A followed file could still add to it, so
  // it stays at 1 until finishInput says that nothing more comes.
  const Case cases[] = {{"followed", true, 1}, {"not followed", false, 2}};
  for (const Case& c : cases) {
    writeFile(path, bytes);
    GameLog log;
    ASSERT_TRUE(log.loadFile(path, {}, {GameLog::kAllHands, c.follow})) << c.what;
    log.indexAll();
    EXPECT_EQ(log.handCount(), c.before) << c.what;
    EXPECT_EQ(log.atEnd(), !c.follow) << c.what;
    log.finishInput();
    EXPECT_EQ(log.handCount(), 2u) << c.what;
    EXPECT_FALSE(log.cutOff()) << c.what;
  }
  // An open hand at the end of the input is cut off, as at the end of a file.
  writeFile(path, followedHands() + kHeader + "\n" + seatLine(0) + "\n");
  GameLog log;
  // One hand is asked for here, so finishInput also has to take in what is still unread: the
  // second hand and the start of a third. That third one has no end line, is not counted, and is
  // reported by cutOff with its header.
  ASSERT_TRUE(log.loadFile(path, {}, {1, true}));
  EXPECT_FALSE(log.cutOff());
  log.finishInput();
  EXPECT_EQ(log.handCount(), 2u);
  ASSERT_TRUE(log.cutOff());
  EXPECT_EQ(log.cutOff()->header, kHeader);
  ::unlink(path.c_str());
}

TEST(FollowedLog, TheChangeCheckTellsAnAppendFromARewrite) {
  const std::string path = testing::TempDir() + "/change-check-" + std::to_string(::getpid()) + ".csv";
  const std::string other = path + ".other";
  const std::string bytes = followedHands();
  struct Case {
    const char* what;
    std::function<void()> change;
    GameLog::Change want;
  };
  const Case cases[] = {
      {"untouched", [] {}, GameLog::Change::kUnchanged},
      {"touched", [&] { ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0); }, GameLog::Change::kUnchanged},
      {"rewritten with the same bytes", [&] { writeFile(path, bytes); }, GameLog::Change::kUnchanged},
      {"appended to", [&] { writeFile(path, "1,x\n", true); }, GameLog::Change::kAppended},
      {"a byte changed in place", [&] {
         std::string changed = bytes;
         changed[bytes.size() / 2] ^= 1;
         const int fd = ::open(path.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, changed.data(), changed.size(), 0), static_cast<ssize_t>(changed.size()));
         ::close(fd);
       }, GameLog::Change::kRewritten},
      {"rewritten longer", [&] { writeFile(path, oneHand("1") + oneHand() + oneHand()); }, GameLog::Change::kRewritten},
      {"cut short", [&] { ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes.size() - 1)), 0); },
       GameLog::Change::kTruncated},
      {"emptied", [&] { writeFile(path, ""); }, GameLog::Change::kTruncated},
      {"replaced by a copy", [&] {
         writeFile(other, bytes);
         ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
       }, GameLog::Change::kReplaced},
      {"deleted", [&] { ::unlink(path.c_str()); }, GameLog::Change::kDeleted},
  };
  for (const Case& c : cases) {
    writeFile(path, bytes);
    GameLog log;
    ASSERT_TRUE(log.loadFile(path, {}, {GameLog::kAllHands, true})) << c.what;
    const GameLog::FileState since = log.fileState();
    EXPECT_EQ(since.end, bytes.size()) << c.what;
    c.change();
    EXPECT_EQ(log.checkFile(since), c.want) << c.what << ": " << GameLog::describe(log.checkFile(since));
  }
  // A file last seen larger than what was read (it grew while it was read), now smaller
  // than it was seen though not than what was read, was cut short, not appended to.
  {
    writeFile(path, bytes);
    GameLog log;
    ASSERT_TRUE(log.loadFile(path, {}, {GameLog::kAllHands, true}));
    GameLog::FileState since = log.fileState();
    since.size = since.end + 10;
    writeFile(path, "1,0,x", true);
    EXPECT_EQ(log.checkFile(since), GameLog::Change::kTruncated) << GameLog::describe(log.checkFile(since));
  }
  // Bytes in memory and pipes are never rewritten.
  GameLog memory;
  memory.load(bytes);
  EXPECT_EQ(memory.checkFile(), GameLog::Change::kUnchanged);
  ::unlink(path.c_str());
}

TEST(FollowedLog, PlaybackAtTheEndWaitsForTheNextHandAndAnOpenHandPrintsNothing) {
  const std::string path = testing::TempDir() + "/followed-replay-" + std::to_string(::getpid()) + ".csv";
  const std::string second = oneHand("1");
  const std::size_t endLine = second.rfind("score");
  writeFile(path, oneHand());
  std::ostringstream summary;
  Subject s(path, [](const std::string&) {}, {}, Subject::Indexing::kFollow);
  s.setSummaryStream(summary);
  while (s.run()) {
  }
  EXPECT_TRUE(s.waitingForMore());
  const std::string firstSummary = summary.str();
  ASSERT_FALSE(firstSummary.empty());

  // The second hand up to its end line: not a hand yet, nothing more is played.
  writeFile(path, second.substr(0, endLine), true);
  EXPECT_EQ(s.takeInMore(), 1u);
  EXPECT_FALSE(s.run());
  EXPECT_EQ(summary.str(), firstSummary);
  // Its end line, in two writes.
  writeFile(path, second.substr(endLine, 3), true);
  EXPECT_EQ(s.takeInMore(), 1u);
  writeFile(path, second.substr(endLine + 3), true);
  EXPECT_EQ(s.takeInMore(), 2u);
  while (s.run()) {
  }
  EXPECT_TRUE(s.waitingForMore());
  s.finishInput();
  EXPECT_TRUE(s.logComplete());
  EXPECT_FALSE(s.waitingForMore());

  std::ostringstream wholeSummary;
  Subject whole("whole", oneHand() + second, [](const std::string&) {});
  whole.setSummaryStream(wholeSummary);
  while (whole.run()) {
  }
  EXPECT_EQ(summary.str(), wholeSummary.str());
  EXPECT_EQ(snapshot(s), snapshot(whole));
  ::unlink(path.c_str());
}

TEST(IndexedOnDemand, AReloadReturnsToTheSameStepOrTheLatestOneBeforeIt) {
  const std::string path = testing::TempDir() + "/reload-" + std::to_string(::getpid()) + ".csv";
  struct Case {
    const char* what;
    std::string after;  // the file's bytes at the reload
    bool samePlace;
    std::uint32_t hand;  // where the reload lands
  };
  const std::string bytes = followedHands() + oneHand();
  const Case cases[] = {
      {"unchanged", bytes, true, 1},
      {"appended to", bytes + oneHand(), true, 1},
      {"the hands after it gone", followedHands(), true, 1},
      {"the hand shown gone", oneHand(), false, 0},
  };
  for (const Case& c : cases) {
    writeFile(path, bytes);
    Subject s(path, [](const std::string&) {}, {}, Subject::Indexing::kOnDemand);
    std::ostringstream quiet;
    s.setSummaryStream(quiet);
    ASSERT_TRUE(s.goToLine(17)) << c.what;  // in the second hand
    const std::string before = snapshot(s);
    writeFile(path, c.after);
    bool samePlace = false;
    ASSERT_TRUE(s.reload(samePlace)) << c.what;
    EXPECT_EQ(samePlace, c.samePlace) << c.what;
    EXPECT_EQ(s.currRound, c.hand) << c.what;
    if (c.samePlace) {
      EXPECT_EQ(snapshot(s), before) << c.what;
    }
  }
  ::unlink(path.c_str());
}

// Hands kept from the read that found them: replayed as first read, whatever the file
// holds by then; a hand not kept is read again and checked.

TEST(KeptHands, AHandKeptFromTheFirstReadIgnoresARewriteAndOneReadAgainEndsTheLog) {
  const std::string path = testing::TempDir() + "/kept-" + std::to_string(::getpid()) + ".csv";
  const std::string bytes = readFile(bigLog());
  struct Case {
    const char* what;
    // Reads on from a load of the first hand; gives the hand whose line is rewritten.
    std::function<std::uint32_t(GameLog&)> move;
    bool told;
  };
  // Loading asks for one hand, and the read that finds it keeps that hand in memory, so a later
  // rewrite of the file does not reach it. In the second row ensureHands indexes further hands
  // without keeping them; hand known + 1 is then read from the file again, and the rewrite is
  // noticed.
  const Case cases[] = {
      {"the first hand, kept from the one read", [](GameLog&) { return 0u; }, false},
      {"a hand after a jump past it, nothing kept", [](GameLog& log) {
         const std::uint32_t known = log.handCount();
         EXPECT_TRUE(log.ensureHands(known + 3));
         return known + 1;
       }, true},
  };
  for (const Case& c : cases) {
    writeFile(path, bytes);
    GameLog whole;
    ASSERT_TRUE(whole.loadFile(path));
    std::vector<std::string> changed;
    GameLog log;
    ASSERT_TRUE(log.loadFile(path, [&](const GameLog::Finding& f) {
      if (f.message.find("changed on disk") != std::string::npos) changed.push_back(f.message);
    }, {1, false}));
    ASSERT_FALSE(log.atEnd()) << c.what;
    const std::uint32_t hand = c.move(log);
    ASSERT_LT(hand, log.handCount()) << c.what;
    const std::uint32_t known = log.handCount();

    std::vector<std::string> first;
    // The lines as first read come from a second log and are copied before the file changes, so
    // they stay the reference whatever happens to either log.
    for (std::uint32_t t = 0; t < whole.turnGroupCount(hand); ++t) {
      for (std::uint32_t i = 0; i < whole.lineCount(hand, t); ++i) first.emplace_back(whole.line(hand, t, i));
    }
    ASSERT_FALSE(first.empty()) << c.what;

    // The last byte of the hand's first line turned into another: same size, new bytes.
    const std::uint32_t turn = whole.nextFilledTurn(hand, 0);
    std::size_t at = 0;
    for (std::uint64_t n = 1; n < whole.lineNumber(hand, turn, 0); ++n) at = bytes.find('\n', at) + 1;
    std::size_t last = bytes.find('\n', at) - 1;
    if (bytes[last] == '\r') --last;
    ASSERT_LT(at, last) << c.what;
    std::string after = bytes;
    // A '1' becomes '2' and anything else becomes '1', so the byte is sure to differ while the
    // file keeps its size. The line ends are left alone, because `last` was moved in front of a
    // CR.
    after[last] = after[last] == '1' ? '2' : '1';
    writeFile(path, after);

    std::vector<std::string> seen;
    for (std::uint32_t t = 0; t < whole.turnGroupCount(hand); ++t) {
      // The hand count is asked again before each line: when the change is noticed it falls to
      // this hand's index, and from then on there is nothing to read.
      for (std::uint32_t i = 0; i < whole.lineCount(hand, t) && log.handCount() > hand; ++i) {
        seen.emplace_back(log.line(hand, t, i));
      }
    }
    if (c.told) {
      ASSERT_EQ(changed.size(), 1u) << c.what;
      EXPECT_EQ(log.handCount(), hand) << c.what;
    } else {
      EXPECT_TRUE(changed.empty()) << c.what;
      EXPECT_EQ(seen, first) << c.what;
      EXPECT_EQ(log.handCount(), known) << c.what;
    }
  }
  ::unlink(path.c_str());
}

// Millions of tiny hands (a turn line and a drawn-hand line each) far outnumber the
// hands kept in memory: a walk back over them, and fresh starts near the end one after
// another (as a --summary in several processes plans its runs), read each hand again
// about once, not once per step.
TEST(KeptHands, WalksBackOverTinyHandsReadEachHandAboutOnce) {
  const std::string path = testing::TempDir() + "/tiny-hands-" + std::to_string(::getpid()) + ".csv";
  std::string bytes;
  const std::uint32_t hands = 40000;
  for (std::uint32_t h = 0; h < hands; ++h) bytes += "1\n" + std::string(words::kDrawnHand) + "\n";
  writeFile(path, bytes);
  // Enough for each hand read once, with a few reads of slack.
  const std::uint64_t bound = 2 * hands / GameLog::kHandsReadTogether + 8;
  {
    GameLog log;
    ASSERT_TRUE(log.loadFile(path));
    ASSERT_EQ(log.handCount(), hands);
    for (std::uint32_t h = hands; h-- > 0;) {
      // The hand's last line, where a score would be.
      const std::uint32_t groups = log.turnGroupCount(h);
      ASSERT_GT(groups, 0u) << h;
      std::uint32_t lines = 0;
      for (std::uint32_t t = 0; t < groups; ++t) lines += log.lineCount(h, t);
      ASSERT_EQ(lines, 2u) << h;
      ASSERT_FALSE(log.line(h, groups - 1, log.lineCount(h, groups - 1) - 1).empty()) << h;
    }
    EXPECT_LE(log.readsAgain(), bound);
  }
  {
    Subject s(path, [](const std::string&) {}, {}, Subject::Indexing::kWhole);
    ASSERT_EQ(s.roundCount, hands);
    std::ostringstream quiet;
    s.setSummaryStream(quiet);
    for (std::uint32_t h = hands - 64; h < hands; ++h) {
      s.startAtHand(h);
      ASSERT_TRUE(s.run()) << h;
    }
    EXPECT_LE(s.logs.readsAgain(), bound);
  }
  ::unlink(path.c_str());
}

// A hand's place, line and turn group count are packed small or kept whole: hands just
// under and just over each bound (of bytes, lines and turn groups from the hand before),
// among tiny ones and past a checkpoint, read back from the file as the log in memory
// holds them.
TEST(KeptHands, HandsAtTheBoundsOfAPackedRangeReadBackAsTheyAre) {
  const std::string path = testing::TempDir() + "/packed-" + std::to_string(::getpid()) + ".csv";
  const std::string end = std::string(words::kDrawnHand) + "\n";
  std::string bytes;
  for (int h = 0; h < 300; ++h) bytes += "1\n" + end;
  for (int d = -2; d <= 2; ++d) {
    bytes += std::to_string(510 + d) + "\n" + end;  // 511 turn groups, give or take
    bytes += std::string(static_cast<std::size_t>(253 + d), '\n') + "1\n" + end;  // 255 lines on
    bytes += "1," + std::string(static_cast<std::size_t>(16384 - 8 + d), 'x') + "\n" + end;  // 16 kB on
    bytes += "1\n" + end;
    // A high turn after 65,535 lines, give or take, and after 64 KiB.
    bytes += std::string(static_cast<std::size_t>(65533 + d), '\n') + "600\n" + end;
    bytes += "1," + std::string(static_cast<std::size_t>(65536 - 8 + d), 'x') + "\n" + end + "600\n" + end;
  }
  writeFile(path, bytes);
  GameLog memory;
  ASSERT_TRUE(memory.load(bytes));
  GameLog file;
  ASSERT_TRUE(file.loadFile(path));
  ::unlink(path.c_str());
  ASSERT_EQ(file.handCount(), memory.handCount());
  for (std::uint32_t h = file.handCount(); h-- > 0;) {  // backwards: every hand read again
    ASSERT_EQ(file.turnGroupCount(h), memory.turnGroupCount(h)) << h;
    for (std::uint32_t t = 0; t < memory.turnGroupCount(h); ++t) {
      ASSERT_EQ(file.lineCount(h, t), memory.lineCount(h, t)) << h << " " << t;
      for (std::uint32_t i = 0; i < memory.lineCount(h, t); ++i) {
        EXPECT_EQ(file.line(h, t, i), memory.line(h, t, i)) << h << " " << t << " " << i;
        EXPECT_EQ(file.lineNumber(h, t, i), memory.lineNumber(h, t, i)) << h << " " << t << " " << i;
      }
    }
  }
  EXPECT_FALSE(file.changedOnDisk());
}

}  // namespace

// Where forward playback may hand over to a worker that starts afresh at a hand (a
// parallel --summary): by hand, whether playback reaches that hand's first step in the
// state a fresh start there leaves after the same step.
std::vector<bool> takeOvers(Subject& s) {
  std::ostringstream quiet;
  s.setSummaryStream(quiet);
  s.setMessageSink([](const std::string&) {});
  // No value means that a start at the hand did not set up all seats, so nothing can be taken over
  // there. The loop begins at 1, because hand 0 has no hand before it that playback could hand
  // over from.
  std::vector<std::optional<std::string>> fresh(s.roundCount);
  for (std::uint32_t h = 1; h < s.roundCount; ++h) {
    s.startAtHand(h);
    if (s.run() && s.lastStepSetUpEverySeat()) fresh[h] = s.replayState();
  }
  std::vector<bool> same(s.roundCount, false);
  s.startAtHand(0);
  std::uint32_t next = 1;
  while (true) {
    while (next < s.roundCount && s.readIntoHand(next)) ++next;
    // Asked before run(), as the step moves the cursor on. The loop above it passes over hands
    // whose lines playback has already begun to read; they keep `false`, since a worker starting
    // there would read those lines a second time.
    const bool at = next < s.roundCount && s.nextStepStartsHand(next);
    const bool more = s.run();
    if (at) {
      // Equal states are not enough: playback's own step must have gone through and set up the
      // four seats as well. A seat kept from the hand before could otherwise agree by chance.
      same[next] = more && s.lastStepSetUpEverySeat() && fresh[next] && s.replayState() == *fresh[next];
      ++next;
    }
    if (!more) break;
  }
  // `quiet` ends with this function, so the subject must not keep writing to it.
  s.setSummaryStream(std::cout);
  return same;
}

TEST(TakeOver, EveryHandOfTheSampleGamesIsOne) {
  for (const char* name : {"test2.csv", "full_game.csv", "short_game.csv"}) {
    Subject s(std::string(TEST_DATA_DIR "/../../assets/logs/") + name, [](const std::string&) {});
    ASSERT_GT(s.roundCount, 1u) << name;
    const std::vector<bool> same = takeOvers(s);
    for (std::uint32_t h = 1; h < s.roundCount; ++h) EXPECT_TRUE(same[h]) << name << " hand " << h;
  }
}

// Four hands of a win each, every score record after the one before.
std::vector<std::vector<std::string>> fourHands() {
  std::vector<std::vector<std::string>> hands;
  // The scores are 10, 20, 30 and 40, so each hand leaves other credits behind. A start that takes
  // its credits from the wrong hand therefore cannot pass as equal.
  for (int n = 0; n < 4; ++n) {
    hands.push_back({",E" + kWind + "E,0,0,0", seatLine(0), seatLine(1), seatLine(2), seatLine(3),
                     "1,0," + kDraw + ",5B,0A 1A 5B,,,,,", "1,0," + kDiscard + ",5B,0A 1A,,,,,",
                     "2,1," + kDraw + ",1A,0A 1A 1A,,,,,", kTai + ",2,,6,," + kSelf,
                     "score," + std::to_string(10 * (n + 1)) + ",-" + std::to_string(10 * (n + 1)) + ",0,0"});
  }
  return hands;
}

TEST(TakeOver, NotWhereAHandLeansOnTheOneBefore) {
  using Hands = std::vector<std::vector<std::string>>;
  struct Case {
    const char* what;
    std::function<void(Hands&)> change;
    std::vector<bool> expected;  // by hand
  };
  const std::vector<Case> cases = {
      {"as written", [](Hands&) {}, {false, true, true, true}},
      {"a drawn hand before",
       [](Hands& h) {
         h[1].resize(h[1].size() - 2);
         h[1].push_back(kDrawn);
       },
       {false, true, true, true}},
      // Seats that keep what they held in the hand before.
      {"a seat named twice", [](Hands& h) { h[2][2] = seatLine(0); }, {false, true, false, true}},
      {"a seat line without a seat", [](Hands& h) { h[2][3] = seatLine(9); }, {false, true, false, true}},
      // Playback keeps the credits of hand 0; so does a start at hand 2.
      {"a score that cannot be read", [](Hands& h) { h[1].back() = "score,x,0,0,0"; }, {false, true, true, true}},
      // A score record ends a hand: the lines after it are a hand without a header, which
      // no worker can start.
      {"a score record before the tai record",
       [](Hands& h) {
         h[2].insert(h[2].end() - 2, "score,5,5,5,5");
         h[2].back() = kDrawn;
       },
       {false, true, true, false, true}},
  };
  for (const Case& c : cases) {
    Hands hands = fourHands();
    c.change(hands);
    std::string bytes;
    for (const auto& hand : hands) {
      for (const std::string& line : hand) bytes += line + "\n";
    }
    Replay r(bytes);
    ASSERT_EQ(r.subject.roundCount, c.expected.size()) << c.what;
    EXPECT_EQ(takeOvers(r.subject), c.expected) << c.what;
  }
}
