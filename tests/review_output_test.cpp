// --review end to end: the JSON shape, the text and TSV forms, several logs, the statuses,
// the threads of a large log, and the efficiency command; Qt only to parse the JSON back.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using run_program::Outcome;
using run_program::quote;

// Given on the command line as it stands, and the program prints it back unchanged, so the tests
// match it in the output. The line numbers, tiles and counts expected below belong to this log,
// and an edit to it shifts them.
const std::string kFixture = std::string(TEST_DATA_DIR) + "/review/losses.csv";

class ReviewOutput : public testing::Test {
 protected:
  ReviewOutput() : dir_("review-output-") {}
  // Runs the program through a shell with both streams sent to files in dir_. Each call writes the
  // same "out" and "err", so a later run in a test overwrites the files of an earlier one.
  Outcome run(const std::string& arguments, const std::string& input = "") {
    const std::string out = dir_.file("out");
    const std::string err = dir_.file("err");
    // The arguments go in unquoted so that the shell splits them into words; callers therefore
    // quote each path themselves.
    std::string command = std::string(MAHJONG_REPLAY) + " " + arguments + " >" + quote(out) + " 2>" + quote(err);
    // With empty input nothing is redirected, and the program inherits the standard input of the
    // test.
    if (!input.empty()) {
      const std::string in = dir_.file("in");
      // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
      // file before the command reads it.
      std::ofstream(in, std::ios::binary) << input;
      command += " <" + quote(in);
    }
    return run_program::run(command, out, err);
  }
  // Parses the whole of standard output, so stray text around the JSON fails too. The check is an
  // EXPECT because ASSERT cannot be used in a function that returns a value; after a failure the
  // caller gets a null document.
  QJsonDocument json(const Outcome& r) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << r.out;
    return document;
  }
  run_program::TempDir dir_;
};

// Names, sorted and joined, so that a difference reads plainly.
std::string sortedNames(QStringList names) {
  names.sort();
  return names.join(",").toStdString();
}
// Compared for equality with a full list of names, so an added field fails a test just as a
// dropped one does.
std::string keys(const QJsonObject& o) { return sortedNames(o.keys()); }

TEST_F(ReviewOutput, JsonGivesEveryFieldOfEachDecisionAndSeat) {
  const Outcome r = run("--review --format json " + quote(kFixture));
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject file = json(r).object();
  EXPECT_EQ(keys(file), sortedNames(QStringList{"decisions", "file", "seats"}));
  EXPECT_EQ(file["file"].toString().toStdString(), kFixture);
  const QJsonArray decisions = file["decisions"].toArray();
  // An ASSERT, because the checks further down index into this array.
  ASSERT_EQ(decisions.size(), 8);
  const QStringList scoredKeys = {"accepted_lost", "best",   "discard", "hand",         "hand_tiles", "line",
                                  "loss",          "melds",  "options", "ready",        "seat",       "shanten",
                                  "shanten_lost",  "turn",   "unseen"};
  int unreadable = 0;
  for (const QJsonValue& value : decisions) {
    const QJsonObject d = value.toObject();
    SCOPED_TRACE("line " + std::to_string(d["line"].toInt()));
    EXPECT_EQ(d["hand"].toInt(), 1);
    // The type is checked because toInt() would turn a missing or non-numeric value into 0 without
    // complaint.
    EXPECT_TRUE(d["turn"].isDouble());
    EXPECT_TRUE(d["ready"].isBool());
    // An unreadable decision carries its place and the reason but no scored fields, so the checks
    // after this branch do not apply to it.
    if (d.contains("unreadable")) {
      ++unreadable;
      EXPECT_EQ(keys(d), sortedNames(QStringList{"hand", "line", "ready", "seat", "turn", "unreadable"}));
      EXPECT_FALSE(d["unreadable"].toString().isEmpty());
      continue;
    }
    EXPECT_EQ(keys(d), sortedNames(scoredKeys));
    EXPECT_EQ(d["unseen"].toArray().size(), 34);
    // Five sets and a pair make 17 tiles: the hand is listed as it stood before the discard, with
    // no melds shown.
    EXPECT_EQ(d["hand_tiles"].toArray().size(), 17);
    EXPECT_TRUE(d["melds"].toArray().isEmpty());
    // Options in catalogue order, one per kind held, each with its accepted kinds.
    const QJsonArray options = d["options"].toArray();
    ASSERT_FALSE(options.isEmpty());
    bool discardIsAnOption = false;
    for (const QJsonValue& o : options) {
      EXPECT_EQ(keys(o.toObject()), sortedNames(QStringList{"accepted", "accepts", "discard", "shanten"}));
      discardIsAnOption = discardIsAnOption || o.toObject()["discard"] == d["discard"];
    }
    EXPECT_TRUE(discardIsAnOption);
    EXPECT_FALSE(d["best"].toArray().isEmpty());
  }
  EXPECT_EQ(unreadable, 3);
  const QJsonObject acceptance = decisions[4].toObject();
  EXPECT_EQ(acceptance["loss"].toString(), "acceptance");
  EXPECT_EQ(acceptance["discard"].toString(), "7C");
  EXPECT_EQ(acceptance["best"].toArray(), (QJsonArray{"0D"}));
  EXPECT_EQ(acceptance["accepted_lost"].toInt(), 1);
  EXPECT_EQ(decisions[2].toObject()["loss"].toString(), "declined");
  EXPECT_EQ(decisions[0].toObject()["loss"].toString(), "shanten");
  EXPECT_EQ(decisions[0].toObject()["shanten_lost"].toInt(), 1);

  const QJsonArray seats = file["seats"].toArray();
  ASSERT_EQ(seats.size(), 4);
  const QJsonObject p0 = seats[0].toObject();
  EXPECT_EQ(keys(p0), sortedNames(QStringList{"acceptance_losses", "accepted_lost", "agreed", "declined", "decisions",
                                   "seat", "shanten_losses", "unreadable"}));
  // Seat 0's two decisions are entries 0 and 4 above, one loss of each sort.
  EXPECT_EQ(p0["decisions"].toInt(), 2);
  EXPECT_EQ(p0["shanten_losses"].toInt(), 1);
  EXPECT_EQ(p0["acceptance_losses"].toInt(), 1);
  EXPECT_EQ(seats[2].toObject()["declined"].toInt(), 1);
}

TEST_F(ReviewOutput, TextListsEachSeatThenTheLossesCostliestFirst) {
  const Outcome r = run("--review " + quote(kFixture));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string f = kFixture;
  EXPECT_EQ(r.out,
            f + ": p0: 2 decisions, 0 unreadable, agreed 0 of 2 (0.0%), 1 shanten losses, 1 acceptance losses (1 tiles), 0 declined wins\n" +
            f + ": p1: 2 decisions, 1 unreadable, agreed 1 of 1 (100.0%), 0 shanten losses, 0 acceptance losses (0 tiles), 0 declined wins\n" +
            f + ": p2: 2 decisions, 1 unreadable, agreed 0 of 1 (0.0%), 0 shanten losses, 0 acceptance losses (0 tiles), 1 declined wins\n" +
            f + ": p3: 2 decisions, 1 unreadable, agreed 1 of 1 (100.0%), 0 shanten losses, 0 acceptance losses (0 tiles), 0 declined wins\n" +
            f + ":12: p2 discarded 2D (shanten 0, 3 tiles); best 6B (shanten 0, 6 tiles); the hand was complete\n" +
            f + ":7: p0 discarded 0A (shanten 2, 23 tiles); best 7C 0D 2E (shanten 1, 10 tiles)\n" +
            f + ":16: p0 discarded 7C (shanten 1, 9 tiles); best 0D (shanten 1, 10 tiles)\n");
  // The seat option narrows both the summaries and the losses.
  const Outcome one = run("--review --seat 0 " + quote(kFixture));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out,
            f + ": p0: 2 decisions, 0 unreadable, agreed 0 of 2 (0.0%), 1 shanten losses, 1 acceptance losses (1 tiles), 0 declined wins\n" +
            f + ":7: p0 discarded 0A (shanten 2, 23 tiles); best 7C 0D 2E (shanten 1, 10 tiles)\n" +
            f + ":16: p0 discarded 7C (shanten 1, 9 tiles); best 0D (shanten 1, 10 tiles)\n");
}

TEST_F(ReviewOutput, SeveralLogsMakeOneArrayOrOneTable) {
  const std::string sample = std::string(SAMPLE_LOG_DIR) + "/short_game.csv";
  const Outcome alone = run("--review --format json " + quote(kFixture));
  const Outcome both = run("--review --format json " + quote(kFixture) + " " + quote(sample));
  ASSERT_EQ(both.status, 0) << both.err;
  const QJsonArray files = json(both).array();
  ASSERT_EQ(files.size(), 2);
  // One log prints a bare object and several print an array, whose elements must equal what each
  // log gives alone.
  EXPECT_EQ(files[0].toObject(), json(alone).object());
  EXPECT_EQ(files[1].toObject()["file"].toString().toStdString(), sample);
  EXPECT_GT(files[1].toObject()["decisions"].toArray().size(), 10);

  const Outcome tsv = run("--review --format tsv " + quote(kFixture) + " " + quote(sample));
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  EXPECT_EQ(tsv.out.rfind("file\thand\tturn\tline\tseat\tready\thand_tiles\t", 0), 0u);
  // The search starts at 1 to pass over the header matched at offset 0.
  EXPECT_EQ(tsv.out.find("file\t", 1), std::string::npos);  // one header row
  EXPECT_NE(tsv.out.find("\n" + kFixture + "\t1\t1\t7\t0\t0\t0A 1A 2A "), std::string::npos);
  EXPECT_NE(tsv.out.find("\n" + sample + "\t1\t"), std::string::npos);
}

TEST_F(ReviewOutput, BadArgumentsAndLogsThatCannotBeUsedHaveTheirStatus) {
  struct Case {
    const char* arguments;
    int status;
  };
  // Status 2 is for arguments that are wrong in themselves, 1 for a log that cannot be opened. LOG
  // and MISSING stand for paths known only at run time.
  const Case cases[] = {
      {"--review", 2},
      {"--review --seat 4 LOG", 2},
      {"--review --format xml LOG", 2},
      {"--review --format json --format tsv LOG", 2},
      {"--review --jobs 0 LOG", 2},
      {"--review --frobnicate LOG", 2},
      {"--review MISSING", 1},
      {"--review --format json MISSING", 1},
  };
  for (const Case& c : cases) {
    std::string arguments = c.arguments;
    // The 3 here and the 7 below are the lengths of the placeholder words and must change with
    // them.
    if (const auto at = arguments.find("LOG"); at != std::string::npos) arguments.replace(at, 3, quote(kFixture));
    if (const auto at = arguments.find("MISSING"); at != std::string::npos) arguments.replace(at, 7, quote(dir_.file("none.csv")));
    const Outcome r = run(arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
    EXPECT_FALSE(r.err.empty()) << c.arguments;
  }
}

TEST_F(ReviewOutput, ThreadsGiveTheOutputOfOne) {
  const std::string log = std::string(SAMPLE_LOG_DIR) + "/full_game.csv";
  for (const char* format : {"text", "json", "tsv"}) {
    const Outcome one = run(std::string("--review --jobs 1 --format ") + format + " " + quote(log));
    const Outcome four = run(std::string("--review --jobs 4 --format ") + format + " " + quote(log));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(four.status, 0);
    // Compared byte for byte, so the order of the decisions may not depend on which thread
    // finishes first.
    EXPECT_EQ(four.out, one.out) << format;
  }
}

TEST_F(ReviewOutput, EfficiencyCommandListsTheOptionsOfTheSeatToAct) {
  // Hand 0's first step reads seat 0's draw; the next its discard.
  const Outcome r = run("--script " + quote(kFixture), "hand 0\nefficiency\nstep\nefficiency\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Each of the three accepts 10 tiles; for 7C that is four 2C, three 0D and three 2E, as the seat
  // holds one of each honour.
  const std::string expected =
      "option 7C shanten=1 accepted=10 accepts=2C,0D,2E\n"
      "option 0D shanten=1 accepted=10 accepts=2C,7C,2E\n"
      "option 2E shanten=1 accepted=10 accepts=2C,7C,0D\n";
  ASSERT_EQ(r.out.rfind(expected, 0), 0u) << r.out;
  // Then the options that break a set (shanten 2), most accepted first, and after the
  // discard none.
  EXPECT_NE(r.out.find("option 0C shanten=2 accepted=35 accepts=0C,1C,2C,3C,5C,6C,7C,8C,0D,2E\n"), std::string::npos);
  const std::string end = "run true\nefficiency -\n";
  // Without this a shorter output would wrap the unsigned subtraction below, and substr would
  // throw.
  ASSERT_GE(r.out.size(), end.size());
  EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end) << r.out;
}

}  // namespace
