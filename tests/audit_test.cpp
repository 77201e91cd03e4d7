// The rules audit: each fixture breaks one rule of docs/log-format.md (made from the
// guide's example hand, which itself audits clean); the sample games and simulated games
// break none; the syntax findings are --check's, word for word; the command prints them
// as --check prints its own.

#include <gtest/gtest.h>

#ifndef AUDIT_WINDOW_TESTS

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "cli/check.h"
#include "audit/audit.h"
#include "audit/findings.h"
#include "audit/ranges.h"
#include "replay/subject.h"
#include "tools/simulate/game.h"

namespace {

// Compiles into one of two test programs. Without AUDIT_WINDOW_TESTS, logs from disk or memory go
// through the audit functions, and their findings, flattened to strings, are compared as whole
// lists, so an extra, missing or reordered finding fails; other tests run audits on several
// threads, bound or stop them, or start the real program through a shell. With it, each test opens
// a MyForm on a fixture, waits until the form's audit has ended and then looks at the marks and
// steps through the findings; main creates the QApplication that this needs.
const std::string kData = TEST_DATA_DIR;
const std::string kFixtures = kData + "/audit/";

std::vector<std::string> lines(const std::vector<audit::Finding>& findings) {
  std::vector<std::string> out;
  for (const audit::Finding& f : findings) out.push_back(std::to_string(f.line) + ": " + f.message);
  return out;
}

struct FaultCase {
  const char* name;  // the fixture, tests/data/audit/NAME.csv
  std::vector<std::string> expected;
};
// A failing case prints its name, not its bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Big5 of the unknown word 想.
const std::string kUnknownWord = "\xB7\x51";

const FaultCase kFaults[] = {
    {"discard_not_held", {"12: seat 3 discards 7B, which its hand does not hold"}},
    {"hand_not_following",
     {"14: seat 0's hand does not follow from its previous hand and the discard: it lacks 1A and holds 2A too many"}},
    {"five_copies", {"5: 5 copies of 1D are in sight; the game has four"}},
    {"chow_wrong_seat", {"15: seat 2 chows the discard of seat 0: only seat 1, next in play order, may chow it"}},
    {"chow_without_claimed", {"15: seat 1's chow 0C 1C 2C does not use the claimed 3C"}},
    {"pong_without_tiles", {"8: seat 2's pong of 3E needs 2 in hand; it holds 1"}},
    {"kong_without_tiles", {"8: seat 2's kong of 3E needs 3 in hand; it holds 2"}},
    {"concealed_kong_without_tiles", {"7: seat 0's concealed kong of 1A needs four in hand; it holds 3"}},
    {"added_kong_without_pong",
     {"7: added kong finds no pong of its tile in the melds; the kong stays a meld of its own",
      "7: seat 0's added kong of 8C has no pong of it",
      // The log's own kong shows four 8C beside the two in the hands.
      "7: 6 copies of 8C are in sight; the game has four"}},
    {"claim_without_discard", {"6: seat 1's pong has no discard to claim"}},
    {"draw_out_of_turn", {"13: seat 2 draws out of turn: seat 0 is to draw or a seat to claim the discard"}},
    {"discard_without_draw",
     {"8: seat 1 discards out of turn: seat 1 is to draw or a seat to claim the discard"}},
    {"hand_wrong_size", {"5: seat 3 holds 15 tiles with 0 melds; 16 expected"}},
    {"draw_from_empty_wall", {"141: seat 3 draws when no tile is left"}},
    {"win_not_complete", {"15: seat 1's win on 3C is no complete hand"}},
    {"win_without_tai", {"15: win without a tai record"}},
    {"tai_without_win", {"17: tai record without a win"}},
    {"score_not_zero", {"17: score changes sum to 1, not 0"}},
    {"score_without_win", {"15: score record changes the scores in a hand without a win"}},
    {"drawn_hand_with_tiles_left", {"15: drawn-hand line while 59 tiles are left to draw"}},
    {"turn_backwards", {"15: turn 3 comes after turn 4; the viewer replays it before the lines of turn 4"}},
    {"unknown_word", {"13: unknown action word \"" + kUnknownWord + "\"; its record only sets the holdings"}},
    {"bonus_not_drawn", {"9: seat 2's bonus list gains 5F, which the seat has not drawn"}},
    {"tai_wrong_winner", {"16: tai record names seat 2 as the winner; the win at line 15 is seat 1's"}},
    // The win at line 15 is on seat 0's discard: seat 0 paid, not the seat the record names.
    {"tai_wrong_payer", {"16: tai record names seat 2 as the seat that paid; the win at line 15 is from seat 0"}},
    {"bonus_in_hand", {"5: seat 3's hand holds the bonus tile 4F, which is set aside in the bonus list"}},
    {"two_of_a_bonus_tile", {"11: 2 copies of 1F are in sight; the game has one"}},
    {"tile_field_wrong", {"8: seat 2's pong names the tile \"2E\", not the claimed 3E"}},
    {"pong_own_discard",
     {"8: seat 0 claims its own discard (pong)", "8: seat 0's pong of 3E needs 2 in hand; it holds 0",
      "8: 6 copies of 3E are in sight; the game has four"}},
    {"self_drawn_out_of_turn",
     {"8: seat 1 wins self-drawn out of turn: seat 1 is to draw or a seat to claim the discard"}},
};

class AuditFault : public testing::TestWithParam<FaultCase> {};

TEST_P(AuditFault, FindsTheFaultOnItsLine) {
  const FaultCase& c = GetParam();
  const std::vector<audit::Finding> findings = audit::auditFile(kFixtures + c.name + ".csv");
  EXPECT_EQ(lines(findings), c.expected);
  // lines() leaves the hand out, so it is checked here: each finding must be placed in hand 0, the
  // first.
  for (const audit::Finding& f : findings) EXPECT_EQ(f.hand, 0u) << f.message;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AuditFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

class AuditClean : public testing::TestWithParam<std::string> {};

// Compares with an empty list instead of asking empty(), so that a failure prints the findings.
TEST_P(AuditClean, FindsNothing) { EXPECT_EQ(lines(audit::auditFile(GetParam())), std::vector<std::string>{}); }

INSTANTIATE_TEST_SUITE_P(Logs, AuditClean,
                         testing::Values(kFixtures + "clean.csv",
                                         // Readings the format leaves open, each accepted.
                                         kFixtures + "reading_draw_holds_tile.csv",
                                         kFixtures + "reading_bonus_in_its_draw.csv",
                                         kFixtures + "reading_added_kong_keeps_pong.csv",
                                         std::string(SAMPLE_LOG_DIR) + "/test2.csv",
                                         std::string(SAMPLE_LOG_DIR) + "/full_game.csv",
                                         std::string(SAMPLE_LOG_DIR) + "/short_game.csv"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           const std::string& p = info.param;
                           const std::size_t slash = p.rfind('/');
                           // Cuts the folder and ".csv": 5 is the slash plus the four characters
                           // of the ending. For "/x/test2.csv", size 12 and slash 2, it takes 12 -
                           // 2 - 5 = 5 characters from index 3, "test2". The loop below then
                           // replaces dots, which gtest does not accept in a parameter name.
                           std::string name = p.substr(slash + 1, p.size() - slash - 5);
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

TEST(AuditSimulated, GamesFromManySeedsAuditClean) {
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    simulate::GameOptions options;
    options.seed = seed;
    // The game is audited from memory; the file name is only a label. The seed in the failure
    // message tells which of the 60 games broke a rule.
    const std::vector<std::string> found = lines(audit::auditBytes(simulate::playGame(options), "simulated.csv"));
    EXPECT_EQ(found, std::vector<std::string>{}) << "seed " << seed;
  }
}

// What --check prints for a log, without its closing count line.
std::vector<std::string> checkLines(const std::string& path) {
  std::ostringstream out;
  runCheck(path, out);
  std::vector<std::string> result;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) result.push_back(line);
  // Drops the count line. The guard is needed because pop_back() on an empty vector is undefined.
  if (!result.empty()) result.pop_back();
  return result;
}

class AuditSyntax : public testing::TestWithParam<std::string> {};

TEST_P(AuditSyntax, ListsWhatCheckListsWordForWord) {
  const std::string path = kData + "/" + GetParam();
  std::vector<std::string> syntax;
  for (const audit::Finding& f : audit::auditFile(path)) {
    // Rule findings have no counterpart in --check, so only the syntax ones are compared.
    if (f.rules) continue;
    syntax.push_back(path + (f.line > 0 ? ":" + std::to_string(f.line) : std::string()) + ": " + f.message);
  }
  EXPECT_EQ(syntax, checkLines(path));
}

INSTANTIATE_TEST_SUITE_P(Logs, AuditSyntax,
                         testing::Values("faulty.csv", "two_hands.csv", "empty.csv",
                                         "audit/added_kong_without_pong.csv", "audit/unknown_word.csv",
                                         "audit/claim_without_discard.csv"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.size() - 4);
                           for (char& ch : name)
                             if (ch == '/' || ch == '.') ch = '_';
                           return name;
                         });

// Takes the findings and the replay's summary once with nothing else running, then again with four
// audits on threads beside a replay on this one. State shared between them could show up as a
// difference from the first results.
TEST(AuditThreads, AuditsBesideEachOtherAndBesideAReplayAgree) {
  // A fault in every hand of a long log, so that the audits have much to say.
  std::ifstream in(std::string(SAMPLE_LOG_DIR) + "/full_game.csv", std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Puts a 1 before the first score change, so "score,30,-10,-10,-10" becomes
  // "score,130,-10,-10,-10" and sums to 100 instead of 0. Moving on by 7 passes the six characters
  // of "score," and the new digit; without it the search would find the same record forever.
  for (std::size_t at = 0; (at = log.find("score,", at)) != std::string::npos; at += 7) log.insert(at + 6, "1");
  const std::vector<std::string> alone = lines(audit::auditBytes(log, "scores.csv"));
  ASSERT_FALSE(alone.empty());
  std::ostringstream replayedAlone;
  {
    Subject subject("scores.csv", log, [](const std::string&) {});
    subject.setSummaryStream(replayedAlone);
    while (subject.run()) {
    }
  }
  // Sized before the threads start and not resized while they run, so each thread's reference
  // stays valid. Each writes its own element and only reads log, so no lock is needed; the results
  // are read after the joins.
  std::vector<std::vector<std::string>> found(4);
  std::vector<std::thread> threads;
  for (auto& f : found) threads.emplace_back([&f, &log] { f = lines(audit::auditBytes(log, "scores.csv")); });
  std::ostringstream replayed;
  {
    Subject subject("scores.csv", log, [](const std::string&) {});
    subject.setSummaryStream(replayed);
    while (subject.run()) {
    }
  }
  for (std::thread& t : threads) t.join();
  for (const auto& f : found) EXPECT_EQ(f, alone);
  EXPECT_EQ(replayed.str(), replayedAlone.str());
}

TEST(AuditBound, KeepsTheLowestLinesAndCountsTheRest) {
  // Every discard of a tile not held is a finding: a hand of many such lines.
  std::ifstream in(kFixtures + "clean.csv", std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Keeps what stands before the first "1,0,", so the hand is set up but none of its turns has
  // been played.
  std::string many = log.substr(0, log.find("1,0,"));
  for (int i = 0; i < 10; ++i) many += "1,0,\xA5\xE1,9A,,,,,,\r\n";
  many += "\xAC\x79\xA7\xBD\r\n";
  const audit::Report all = audit::auditBytesReport(many, "many.csv");
  const audit::Report few = audit::auditBytesReport(many, "many.csv", 3);
  // Must stop the test here: with 3 findings or fewer the bound would leave nothing out, and the
  // unsigned subtraction below could wrap. With 12 findings, for instance, 3 are kept and leftOut
  // is 9.
  ASSERT_GT(all.findings.size(), 3u);
  EXPECT_EQ(few.findings.size(), 3u);
  EXPECT_EQ(few.leftOut, all.findings.size() - 3);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(few.findings[i].message, all.findings[i].message);
}

// Past the kept findings, a line read twice repeats what it breaks: --audit counts the
// repeat once, --check each copy, as it always has; the kept findings are the same.
TEST(AuditBound, CountsRepeatsPastTheKeptOnesAsEachModeDoes) {
  struct Case {
    bool pastRepeatsOnce;
    std::uint64_t leftOut;
  };
  for (const Case& c : {Case{true, 2}, Case{false, 3}}) {
    SCOPED_TRACE(c.pastRepeatsOnce);
    audit::Collected collected(2, c.pastRepeatsOnce);
    collected.add(2, 0, false, "b");
    collected.add(1, 0, false, "a");
    collected.settle();
    collected.add(5, 0, false, "x");
    collected.add(5, 0, false, "x");
    collected.add(6, 0, false, "x");
    const audit::Report report = collected.take();
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(report.findings[0].message, "a");
    EXPECT_EQ(report.findings[1].message, "b");
    EXPECT_EQ(report.leftOut, c.leftOut);
  }
}

// Turn lines out of order: each line whose turn is lower than the turn line before it
// in the file, however many turn lines the hand holds, within the bound on findings.
TEST(AuditTurnOrder, FindsEachLineBelowTheTurnBeforeIt) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t limit;
    std::vector<std::string> expected;
    std::uint64_t leftOut;
  };
  std::string longHand;
  for (int i = 0; i < 70; ++i) longHand += "1\n";
  longHand += "3,\n2,\n1\n3,\nscore\n";
  const Case cases[] = {
      {"in order", "1\n1\n2,\n3,\nscore\n", audit::kMaxFindings, {}, 0},
      {"back and forth",
       "1\n2,\n1\n3,\n2,\n1,\n3,\nscore\n",
       audit::kMaxFindings,
       {"3: turn 1 comes after turn 2; the viewer replays it before the lines of turn 2",
        "5: turn 2 comes after turn 3; the viewer replays it before the lines of turn 3",
        "6: turn 1 comes after turn 2; the viewer replays it before the lines of turn 2"},
       0},
      {"the lowest lines kept", "1\n2,\n1\n3,\n2,\n1,\n3,\nscore\n", 2,
       {"3: turn 1 comes after turn 2; the viewer replays it before the lines of turn 2",
        "5: turn 2 comes after turn 3; the viewer replays it before the lines of turn 3"},
       1},
      {"past many lines of one turn", longHand, audit::kMaxFindings,
       {"72: turn 2 comes after turn 3; the viewer replays it before the lines of turn 3",
        "73: turn 1 comes after turn 2; the viewer replays it before the lines of turn 2"},
       0},
  };
  for (const Case& c : cases) {
    const audit::Report report = audit::auditBytesReport(c.bytes, "turns.csv", c.limit);
    EXPECT_EQ(lines(report.findings), c.expected) << c.what;
    EXPECT_EQ(report.leftOut, c.leftOut) << c.what;
  }
}

TEST(AuditStop, AnAuditAskedToStopReadsNoRecord) {
  const std::atomic<bool> stop{true};
  const audit::Report report =
      audit::auditFileReport(kFixtures + "score_not_zero.csv", audit::kMaxFindings, &stop);
  EXPECT_EQ(report.status, audit::Report::Status::kLoaded);
  EXPECT_TRUE(report.findings.empty());
}

TEST(AuditUnusable, SaysWhyAtLineZero) {
  const audit::Report missing = audit::auditFileReport(kFixtures + "no_such_log.csv");
  EXPECT_EQ(missing.status, audit::Report::Status::kUnreadable);
  ASSERT_EQ(missing.findings.size(), 1u);
  EXPECT_EQ(missing.findings[0].line, 0u);
  // The first three bytes are the UTF-8 byte order mark. No such file exists; the name passed in
  // is the one the message must repeat.
  const audit::Report utf8 = audit::auditBytesReport("\xEF\xBB\xBF,x\n", "utf8.csv");
  EXPECT_EQ(utf8.status, audit::Report::Status::kWrongEncoding);
  EXPECT_EQ(lines(utf8.findings), std::vector<std::string>{"0: utf8.csv looks like UTF-8 text; the log must be Big5"});
}

// The audit of a log in ranges, as the parent of several processes takes it: each range
// replayed in its turn (here one after another in this process), its findings added in
// the order of the log.
struct Ranged {
  audit::Report report;
  std::vector<std::uint32_t> firstHands;  // of the ranges planned
  std::size_t replayed = 0;               // ranges whose findings were taken
};
Ranged auditInRanges(const std::string& path, unsigned ranges, std::size_t limit = audit::kMaxFindings) {
  Ranged out;
  audit::RangedAudit ranged(path, limit);
  EXPECT_TRUE(ranged.usable()) << path;
  if (!ranged.usable()) return out;
  for (std::size_t r = 0; r < ranged.plan(ranges); ++r) out.firstHands.push_back(ranged.firstHand(r));
  ranged.beginReport();
  for (std::size_t range = 0; range != audit::RangedAudit::kLogEnd; ++out.replayed) {
    bool changed = false;
    range = ranged.replay(range, [&ranged](const audit::Finding& f) { ranged.add(f); }, changed);
    EXPECT_FALSE(changed);
  }
  out.report = ranged.takeReport();
  return out;
}

// Everything a report says, hands included.
std::vector<std::string> described(const audit::Report& report) {
  std::vector<std::string> out;
  for (const audit::Finding& f : report.findings) {
    out.push_back(std::to_string(f.line) + " hand " + std::to_string(f.hand) + (f.rules ? " rules: " : ": ") +
                  f.message);
  }
  out.push_back(std::to_string(report.leftOut) + " left out");
  return out;
}

std::string writeLog(const std::string& name, const std::string& bytes) {
  const std::string path = testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A simulated game's lines, one string per line, and where each hand's header is.
std::vector<std::string> splitLines(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}
// A line that joinLines leaves out.
const std::string kDropped = "\x7F";
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines)
    if (line != kDropped) out += line + "\n";
  return out;
}
bool isHeader(const std::string& line) {
  return !line.empty() && line[0] == ',' && line.find("\xAD\xB7") != std::string::npos;
}

// Faults: scores that do not sum to zero, a discard of a tile not held, a hand's header
// out of shape, tai records dropped (their wins said at the next score).
std::string withFaults(const std::string& game) {
  std::vector<std::string> lines = splitLines(game);
  int hand = -1;
  for (std::string& line : lines) {
    if (isHeader(line)) ++hand;
    if (hand % 3 == 0 && line.rfind("score,", 0) == 0) line.insert(6, "1");
    if (hand % 4 == 1 && isHeader(line)) line += ",extra";
    if (hand % 5 == 2 && line.rfind("\xA5\x78,", 0) == 0) line = kDropped;
    if (hand % 7 == 3 && line.find(",\xA5\xE1,") != std::string::npos) line.replace(line.find(",\xA5\xE1,") + 4, 2, "8C");
  }
  return joinLines(lines);
}

// Simulated games with faults of several kinds in many hands, and the samples: cut into
// ranges at every hand a range can start at, or into a few, the report is one process's.
TEST(AuditRanges, ReportWhatOneProcessReports) {
  struct Case {
    std::string name;
    std::string path;
  };
  std::vector<Case> cases;
  for (const char* sample : {"full_game", "short_game"}) {
    cases.push_back({sample, std::string(SAMPLE_LOG_DIR) + "/" + sample + ".csv"});
  }
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    simulate::GameOptions options;
    options.seed = seed;
    const std::string game = simulate::playGame(options);
    cases.push_back({"clean " + std::to_string(seed), writeLog("clean" + std::to_string(seed) + ".csv", game)});
    cases.push_back({"faults " + std::to_string(seed), writeLog("faults" + std::to_string(seed) + ".csv", withFaults(game))});
  }
  for (const Case& c : cases) {
    const audit::Report alone = audit::auditFileReport(c.path);
    for (const unsigned ranges : {2u, 3u, 1000u}) {
      const Ranged ranged = auditInRanges(c.path, ranges);
      EXPECT_EQ(described(ranged.report), described(alone)) << c.name << ", " << ranges << " ranges";
      EXPECT_GT(ranged.firstHands.size(), 1u) << c.name;
      EXPECT_GT(ranged.replayed, 1u) << c.name << ": no range took over";
    }
  }
}

// A log that is one process's work (the loader has something to say, it holds fewer
// than two hands, it cannot be read) is audited from the one reading of it.
TEST(AuditRanges, LeaveALogOfOneProcessToOneProcess) {
  for (const std::string& path : {kData + "/faulty.csv", kData + "/empty.csv", kFixtures + "clean.csv",
                                  kFixtures + "no_such_log.csv"}) {
    audit::RangedAudit ranged(path);
    EXPECT_FALSE(ranged.usable()) << path;
    const audit::Report alone = audit::auditFileReport(path);
    const audit::Report report = ranged.auditAlone();
    EXPECT_EQ(described(report), described(alone)) << path;
    EXPECT_EQ(report.status, alone.status) << path;
  }
}

// One process keeps the findings of the lowest lines and counts the rest: so do ranges,
// whatever range the bound falls in.
TEST(AuditRanges, KeepTheBoundOfOneProcess) {
  simulate::GameOptions options;
  options.seed = 2;
  std::vector<std::string> lines = splitLines(simulate::playGame(options));
  // A fault at every score record, and at every discard of the first hands.
  int hand = -1;
  for (std::string& line : lines) {
    if (isHeader(line)) ++hand;
    if (line.rfind("score,", 0) == 0) line.insert(6, "1");
    if (hand < 2 && line.find(",\xA5\xE1,") != std::string::npos) line.replace(line.find(",\xA5\xE1,") + 4, 2, "8C");
  }
  const std::string path = writeLog("bound.csv", joinLines(lines));
  for (const std::size_t limit : {std::size_t{1}, std::size_t{5}, std::size_t{40}}) {
    const audit::Report alone = audit::auditFileReport(path, limit);
    ASSERT_GT(alone.leftOut, 0u) << limit;
    EXPECT_EQ(described(auditInRanges(path, 1000, limit).report), described(alone)) << limit;
  }
}

// A range's first hand: the wins the hand before left without a tai record are said
// when it begins, after what its header breaks; so they are in the range.
TEST(AuditRanges, SayAtTheirStartWhatTheHandBeforeLeftUnsaid) {
  simulate::GameOptions options;
  options.seed = 1;
  std::vector<std::string> log = splitLines(simulate::playGame(options));
  // In the first hand won: its tai records gone and its score record bare, so that
  // nothing ends the hand before the next one's header; that header has a seat out of
  // shape.
  std::uint32_t hand = 0, won = UINT32_MAX;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (isHeader(log[i])) {
      if (won != UINT32_MAX) {
        log[i] = log[i].substr(0, log[i].rfind(',')) + ",x";
        break;
      }
      ++hand;
    }
    if (log[i].rfind("\xA5\x78,", 0) == 0) {
      log[i] = kDropped;
      won = hand - 1;
    } else if (won != UINT32_MAX && log[i].rfind("score,", 0) == 0) {
      log[i] = "score";
    }
  }
  ASSERT_NE(won, UINT32_MAX);
  const std::string path = writeLog("boundary.csv", joinLines(log));
  const audit::Report alone = audit::auditFileReport(path);
  const std::vector<std::string> said = lines(alone.findings);
  ASSERT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& l) {
    return l.find("win without a tai record") != std::string::npos;
  })) << testing::PrintToString(said);
  ASSERT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& l) {
    return l.find("hand header's East seat \"x\" is not a number") != std::string::npos;
  })) << testing::PrintToString(said);
  const Ranged ranged = auditInRanges(path, 1000);
  EXPECT_NE(std::find(ranged.firstHands.begin(), ranged.firstHands.end(), won + 1), ranged.firstHands.end());
  EXPECT_EQ(described(ranged.report), described(alone));
}

// A range hands over only where one process is in the state the range starts with.
// Here one process reads the next hand's header and seat lines as the set-up of a hand
// (the end line before them has 風 in field 1), so that it checks none of that hand's
// rules; a range starting at the hand after it, which replays it from its header, would
// say what that hand's wins left unsaid, so the range before goes on through it.
TEST(AuditRanges, HandOverOnlyInTheStateOfOneProcess) {
  simulate::GameOptions options;
  options.seed = 1;
  std::vector<std::string> log = splitLines(simulate::playGame(options));
  std::vector<std::size_t> headers;
  for (std::size_t i = 0; i < log.size(); ++i)
    if (isHeader(log[i])) headers.push_back(i);
  headers.push_back(log.size());
  // A won hand after the first: its tai records gone, its score record bare.
  std::size_t won = 0;
  for (std::size_t h = 1; h + 2 < headers.size() && won == 0; ++h) {
    for (std::size_t i = headers[h]; i < headers[h + 1]; ++i)
      if (log[i].rfind("\xA5\x78,", 0) == 0) won = h;
  }
  ASSERT_NE(won, 0u);
  for (std::size_t i = headers[won]; i < headers[won + 1]; ++i) {
    if (log[i].rfind("\xA5\x78,", 0) == 0) log[i] = kDropped;
    if (log[i].rfind("score,", 0) == 0) log[i] = "score";
  }
  // The hand before ends with that end line, read as a record (no tai record before it).
  for (std::size_t i = headers[won - 1]; i < headers[won]; ++i) {
    if (log[i].rfind("\xA5\x78,", 0) == 0) log[i] = kDropped;
    if (log[i].rfind("score,", 0) == 0) log[i] = "score,\xAD\xB7,0,0";
  }
  const std::string path = writeLog("handover.csv", joinLines(log));
  const audit::Report alone = audit::auditFileReport(path);
  const Ranged ranged = auditInRanges(path, 1000);
  const auto wonHand = static_cast<std::uint32_t>(won);
  EXPECT_NE(std::find(ranged.firstHands.begin(), ranged.firstHands.end(), wonHand + 1), ranged.firstHands.end());
  EXPECT_EQ(described(ranged.report), described(alone));
}

// The program itself: its output and exit status.
struct Ran {
  std::string out;
  int status;
};
// The shell splits the arguments, which are not quoted here, so the paths in the cases must hold
// no spaces or shell characters. Standard error is discarded, which is why cases that only
// complain there expect empty output.
Ran run(const std::string& arguments) {
  Ran result{{}, -1};
  FILE* pipe = popen((std::string(MAHJONG_REPLAY) + " " + arguments + " 2>/dev/null").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
  const int raw = pclose(pipe);
  // pclose() gives a wait status, not the exit code. A program ended by a signal becomes -1, as
  // does a pipe that did not open, and no case expects that.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

struct CommandCase {
  const char* name;
  std::string arguments;
  std::string out;
  int status;
};
// A failing case prints its name, not its bytes.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

const std::string kScore = kFixtures + "score_not_zero.csv";
const std::string kClean = kFixtures + "clean.csv";
const CommandCase kCommands[] = {
    {"Finding", "--audit " + kScore, kScore + ":17: score changes sum to 1, not 0\n" + kScore + ": 1 problem\n", 1},
    {"Clean", "--audit -- " + kClean, kClean + ": no problems found\n", 0},
    {"Missing", "--audit " + kFixtures + "no_such_log.csv", "", 1},
    {"NoLog", "--audit", "", 2},
    {"JobsWithoutNumber", "--audit --jobs " + kScore, "", 2},
    {"InProcesses", "--audit --jobs 4 " + kScore,
     kScore + ":17: score changes sum to 1, not 0\n" + kScore + ": 1 problem\n", 1},
    {"OptionForLog", "--audit --bogus", "", 2},
};

class AuditCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(AuditCommand, PrintsAsCheckDoes) {
  const Ran r = run(GetParam().arguments);
  EXPECT_EQ(r.out, GetParam().out);
  EXPECT_EQ(r.status, GetParam().status);
}

// --audit --jobs N on a log of faults in many hands: the log is really cut into
// processes (the ranges told on MAHJONG_REPLAY_RANGES_FD), and the report is that of
// one process, which tells no ranges.
TEST(AuditCommandInProcesses, CutsTheLogAndReportsAsOneProcess) {
  std::string games;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    simulate::GameOptions options;
    options.seed = seed;
    games += simulate::playGame(options);
  }
  const std::string path = writeLog("faults-in-processes.csv", withFaults(games));
  const std::string told = path + ".ranges";
  // The ranges told, one line for each word ("ranges", "used") and its hands.
  auto audit = [&](unsigned jobs, std::map<std::string, std::vector<int>>& ranges) {
    ::setenv("MAHJONG_REPLAY_RANGES_FD", "3", 1);
    const Ran r = run("--audit --jobs " + std::to_string(jobs) + " " + path + " 3>" + told);
    ::unsetenv("MAHJONG_REPLAY_RANGES_FD");
    std::ifstream in(told);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string what;
      words >> what;
      for (int hand = 0; words >> hand;) ranges[what].push_back(hand);
    }
    return r;
  };
  std::map<std::string, std::vector<int>> alone;
  const Ran one = audit(1, alone);
  EXPECT_TRUE(alone.empty());
  ASSERT_EQ(one.status, 1);
  ASSERT_NE(one.out.find("score changes sum to"), std::string::npos);
  for (const unsigned jobs : {3u, 64u}) {
    std::map<std::string, std::vector<int>> ranges;
    const Ran cut = audit(jobs, ranges);
    EXPECT_EQ(cut.out, one.out) << "--jobs " << jobs;
    EXPECT_EQ(cut.status, one.status) << "--jobs " << jobs;
    const std::vector<int>& planned = ranges["ranges"];
    const std::vector<int>& used = ranges["used"];
    EXPECT_GE(planned.size(), 3u) << "--jobs " << jobs;
    ASSERT_GE(used.size(), 2u) << "--jobs " << jobs << ": no range took over";
    EXPECT_EQ(used.front(), 1);
    EXPECT_TRUE(std::includes(planned.begin(), planned.end(), used.begin(), used.end())) << "--jobs " << jobs;
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, AuditCommand, testing::ValuesIn(kCommands),
                         [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

}  // namespace

#else  // AUDIT_WINDOW_TESTS: the audit in the window, on a display (Xvfb in the test command).

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sstream>
#include <string>

#include "window/audit_marks.h"
#include "window/hand_list.h"
#include "window/my_form.h"
#include "window/record_status.h"
#include "replay/subject.h"

namespace {

// Nothing read from or written to the user's settings.
FormOptions noSettings() {
  FormOptions options;
  options.useSettings = false;
  return options;
}

TEST(AuditMarksWindow, MarksTheHandAndStepsToEachFinding) {
  if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
  // One finding: a draw out of turn at line 13.
  const std::string path = std::string(TEST_DATA_DIR) + "/audit/draw_out_of_turn.csv";
  std::ostringstream summary;
  Subject subject(path);
  subject.setSummaryStream(summary);
  auto form = std::make_unique<MyForm>(subject, noSettings());
  form->timer1->setInterval(24 * 3600 * 1000);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  AuditMarks* marks = form->auditMarks();
  ASSERT_NE(marks, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !marks->running(); }));
  ASSERT_EQ(marks->findings().size(), 1u);
  ASSERT_GE(form->handList()->marks().size(), 1u);
  EXPECT_TRUE(form->handList()->marks()[0].contains("line 13"));
  EXPECT_TRUE(form->handList()->text(0, HandList::kHand).endsWith(" !"));

  form->action("actionNextFinding")->trigger();
  EXPECT_EQ(subject.lastLineNumber(), 13u);
  EXPECT_TRUE(form->recordStatus()->currentMessage().contains("Finding 1 of 1, line 13"));
  // Round the log: the one finding again, also backwards.
  form->action("actionPreviousFinding")->trigger();
  EXPECT_EQ(subject.lastLineNumber(), 13u);
  form.reset();
}

TEST(AuditMarksWindow, ACleanLogMarksNothing) {
  if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
  Subject subject(std::string(TEST_DATA_DIR) + "/audit/clean.csv");
  std::ostringstream summary;
  subject.setSummaryStream(summary);
  auto form = std::make_unique<MyForm>(subject, noSettings());
  form->timer1->setInterval(24 * 3600 * 1000);
  form->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->auditMarks()->running(); }));
  EXPECT_TRUE(form->auditMarks()->findings().empty());
  const std::uint64_t before = subject.lastLineNumber();
  // With no finding to go to, next() reports false and must leave the replay at the line where it
  // was.
  EXPECT_FALSE(form->auditMarks()->next());
  EXPECT_EQ(subject.lastLineNumber(), before);
}

}  // namespace

int main(int argc, char** argv) {
  // Runs first so that gtest takes its own flags out of argv before Qt reads the rest.
  testing::InitGoogleTest(&argc, argv);
  // Never destroyed, as in the window tests: Qt's plugins stay loaded to the end.
  [[maybe_unused]] static QApplication* application = nullptr;
  // Without a display a QApplication would end the program, so none is made; qApp then stays null
  // and the window tests skip themselves.
  if (std::getenv("DISPLAY") != nullptr) application = new QApplication(argc, argv);
  return RUN_ALL_TESTS();
}

#endif
