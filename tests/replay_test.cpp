#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "replay/game_log.h"
#include "replay/subject.h"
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
const std::string kHeader = ",E" + kWind + "E,0,0,0";  // dealer seat 0, no run, East seat 0

std::string lines(std::initializer_list<std::string> ls) {
  std::string out;
  for (const auto& l : ls) out += l + "\n";
  return out;
}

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
    for (std::uint32_t t = 0; t < log.turnGroupCount(h); ++t) {
      s += "[";
      for (std::uint32_t i = 0; i < log.lineCount(h, t); ++i) {
        std::string_view line = log.line(h, t, i);
        if (i > 0) s += ' ';
        s += line.substr(0, line.find(','));
      }
      s += "]";
    }
    hands.push_back(s);
  }
  return hands;
}

TEST(GameLog, FilesLinesIntoHandsAndTurnGroups) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string log;
    V hands;
  };
  const std::string h = "h" + kWind + ",x,0,0,0";  // a five-field line with the wind character
  const std::string pad(37, 'x');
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

// Every line of a log as (hand, turn, line number, text), in replay order.
std::vector<std::string> replayOrder(const GameLog& log) {
  std::vector<std::string> out;
  for (std::uint32_t h = 0; h < log.handCount(); ++h) {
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
  want.push_back("0/0@" + std::to_string(n + 2) + " ");  // the blank line goes to group 0
  want.insert(want.end(), odd.begin(), odd.end());
  want.insert(want.end(), even.begin(), even.end());
  want.push_back("0/2@" + std::to_string(n + 3) + " 2,last");
  want.push_back("0/2@" + std::to_string(n + 4) + " score");
  EXPECT_EQ(replayOrder(g), want);
  EXPECT_EQ(g.totalLines(), static_cast<std::uint64_t>(n) + 3);
}

TEST(GameLog, AHandThatChangesTurnWithoutEndKeepsItsLastGroupAndItsEndLine) {
  std::string log;
  const std::uint32_t n = GameLog::kMaxTurnChanges + 50000;
  for (std::uint32_t i = 1; i <= n; ++i) log += i % 2 ? "1,a\n" : "2,b\n";
  log += "2,z\nscore\n1,next\nscore\n";
  std::vector<GameLog::Finding> findings;
  GameLog g;
  ASSERT_TRUE(g.load(log, [&](const GameLog::Finding& f) { findings.push_back(f); }));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].line, GameLog::kMaxTurnChanges + 1u);
  EXPECT_NE(findings[0].message.find("changes turn more than 1048576 times"), std::string::npos);
  ASSERT_EQ(g.handCount(), 2u);
  EXPECT_EQ(g.lineCount(0, 1), GameLog::kMaxTurnChanges / 2);
  const std::uint32_t last = g.lineCount(0, 2) - 1;
  EXPECT_EQ(g.line(0, 2, last), "score");
  EXPECT_EQ(g.lineNumber(0, 2, last), n + 2u);
  EXPECT_EQ(g.line(0, 2, last - 1), "2,z");
  EXPECT_EQ(g.line(1, 1, 0), "1,next");  // the next hand starts afresh
}

TEST(GameLog, ALineOverTheBoundIsPassedOverUnstoredInOnePieceOrMany) {
  const std::string huge(GameLog::kMaxLineBytes + 1, 'x');
  const std::string log = "1,a\n" + huge + "\n1,b\nscore\n";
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
  for (char c : std::string("1,0,x\r\nscore,0,0,0,0\r\n")) utf16 += std::string{c, '\0'};
  struct Case {
    const char* what;
    std::string bytes;
    const char* encoding;  // null: a log to load
  };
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
    const GameLog::LoadResult result = g.load(c.bytes, {}, "game.csv");
    if (c.encoding) {
      EXPECT_EQ(result.status, GameLog::LoadResult::Status::kWrongEncoding) << c.what;
      EXPECT_EQ(result.problem, std::string("game.csv looks like ") + c.encoding + " text; the log must be Big5") << c.what;
      EXPECT_EQ(g.handCount(), 0u) << c.what;
    } else {
      EXPECT_TRUE(result) << c.what;
      EXPECT_GE(g.handCount(), 1u) << c.what;
    }
  }
}

TEST(GameLog, TurnNumbersOfAHundredAndMoreAreKept) {
  GameLog log;
  log.load(lines({"1,a", "250,b", "99999,c", "score"}));
  ASSERT_EQ(log.handCount(), 1u);
  EXPECT_EQ(log.turnGroupCount(0), 100000u);
  EXPECT_EQ(log.lineCount(0, 250), 1u);
  EXPECT_EQ(log.line(0, 99999, 0), "99999,c");
  EXPECT_EQ(log.lineCount(0, 500), 0u);
  EXPECT_EQ(log.nextFilledTurn(0, 2), 250u);
  EXPECT_EQ(log.nextFilledTurn(0, 100000), 100000u);
}

TEST(GameLog, ReportsWhatItDropsWithLineNumbers) {
  std::vector<GameLog::Finding> findings;
  GameLog log;
  log.load(lines({"1,a", "99999999999,b", "junk", "score", "1,c"}),
           [&](const GameLog::Finding& f) { findings.push_back(f); });
  ASSERT_GE(findings.size(), 3u);
  EXPECT_EQ(findings[0].line, 2u);
  EXPECT_FALSE(findings[0].definedDrop);  // a turn number past 32 bits is not the format's own drop
  EXPECT_EQ(findings[1].line, 3u);
  EXPECT_TRUE(findings[1].definedDrop);
  EXPECT_EQ(findings.back().line, 5u);  // the unfinished last hand
  EXPECT_EQ(log.lineNumber(0, 1, 1), 4u);
  EXPECT_EQ(log.lineNumber(0, 1, 0), 1u);
}

TEST(GameLog, AGigabyteLineIsPassedOverAndTheHandAfterItKept) {
  // A sparse file: one line of a gigabyte of NUL bytes, then a hand.
  const std::string path = testing::TempDir() + "/gigabyte-line.csv";
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const std::string hand = "\n1,a\nscore\n";
  const off_t gigabyte = off_t{1} << 30;
  ASSERT_EQ(::pwrite(fd, hand.data(), hand.size(), gigabyte), static_cast<ssize_t>(hand.size()));
  ::close(fd);
  std::vector<GameLog::Finding> findings;
  GameLog log;
  EXPECT_TRUE(log.loadFile(path, [&](const GameLog::Finding& f) { findings.push_back(f); }));
  ::unlink(path.c_str());
  ASSERT_EQ(log.handCount(), 1u);
  EXPECT_EQ(log.line(0, 1, 0), "1,a");
  EXPECT_EQ(log.lineNumber(0, 1, 1), 3u);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].line, 1u);
}

TEST(GameLog, LoadsAFileAndRefusesWhatIsNoLogWithTheSystemsReason) {
  GameLog log;
  EXPECT_TRUE(log.loadFile(TEST_DATA_DIR "/two_hands.csv"));
  EXPECT_EQ(log.handCount(), 2u);
  const std::string loop = testing::TempDir() + "/loop.csv";
  ::unlink(loop.c_str());
  ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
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
  EXPECT_EQ(s.getDealer(), (std::array<std::string, 4>{"", "", "", std::string(words::kDealerMark)}));
  EXPECT_TRUE(r.messages.empty());
}

TEST(Subject, ReplaysToTheEndAndWritesTheSummaryLine) {
  Replay r(oneHand());
  int steps = 0;
  while (r.subject.run()) ++steps;
  EXPECT_EQ(steps, 4);
  EXPECT_FALSE(r.subject.run());  // stays used up
  EXPECT_EQ(r.subject.currRound, 1u);
  EXPECT_EQ(r.subject.currTurn, 0u);
  const std::string want = std::string(words::kHandPrefix) + "1" + std::string(words::kHandSuffix) + "  -2  10  -4  -4" +
                           std::string(words::kSeatPrefix) + "2" + std::string(words::kTaiPrefix) + "  2  " + kSelf + "\n";
  EXPECT_EQ(r.summary.str(), want);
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
    Replay r(lines({",E" + kWind + "E,0," + c.run + ",0", seatLine(0), seatLine(1), seatLine(2), seatLine(3),
                    "1,0," + kDraw + ",1A,0A 1A,,,,,",
                    kTai + "," + std::to_string(c.base) + ",," + std::to_string(c.total) + ",," + c.text, "score,1,2,3,4"}));
    while (r.subject.run()) {
    }
    const std::string line = r.summary.str();
    const std::string marker(words::kTaiPrefix);
    const std::size_t at = line.find(marker);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(line.substr(at + marker.size()), c.wantTai + "  " + c.wantText + "\n") << c.base << "/" << c.total;
  }
}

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
    r.subject.render();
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
  for (auto& p : s.players) p->credit = 77;
  s.setRound(0);
  EXPECT_EQ(s.getCredit(), (std::array<std::string, 4>{"0", "0", "0", "0"}));
  EXPECT_EQ(s.currRound, 0u);
  EXPECT_EQ(s.currTurn, 1u);

  s.setRound(1);
  EXPECT_EQ(s.getCredit(), (std::array<std::string, 4>{"5", "-5", "0", "0"}));
  EXPECT_EQ(s.players[0]->creditDelta, 0);  // the jump leaves the change alone
  EXPECT_EQ(s.turnCount, 2u);

  for (auto& p : s.players) p->credit = 3;
  s.setRound(2);  // after a drawn hand: the last score record before it, as playback holds them
  EXPECT_EQ(s.getCredit(), (std::array<std::string, 4>{"5", "-5", "0", "0"}));
  EXPECT_EQ(s.currRound, 2u);
  EXPECT_EQ(s.turnCount, 4u);
  EXPECT_TRUE(r.summary.str().empty());

  // Past the last hand: nothing moves.
  const auto before = std::make_tuple(s.currRound, s.currTurn, s.currLine, s.turnCount);
  s.setRound(3);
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
  EXPECT_EQ(s.players[2]->discardTiles.size(), 1u);

  s.setTurn(2);
  EXPECT_EQ(s.currTurn, 2u);
  // The last two steps were a draw and a discard: the drawn tile waits for the next paint.
  EXPECT_NE(s.players[3]->drawTileTexId, tiles::kNone);
  EXPECT_EQ(s.players[2]->drawTileTexId, tiles::kNone);  // consumed by a render on the way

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

}  // namespace
