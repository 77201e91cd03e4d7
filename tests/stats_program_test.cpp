// --stats of the real program: the figures of a fixture set worked out by hand, --versus
// of two sets, partials merged in any split and order against one run, and what it does
// with logs, partials and arguments it cannot use.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/run_program.h"

namespace {

namespace fs = std::filesystem;
using run_program::Outcome;
using run_program::quote;

const std::string kSetA = TEST_DATA_DIR "/stats/a";
const std::string kSetB = TEST_DATA_DIR "/stats/b";

class Stats : public testing::Test {
 protected:
  Stats() : dir_("stats-") { fs::create_directories(dir_.path() / "tmp"); }

  std::string file(const std::string& name) const { return dir_.file(name); }

  // The program with `arguments` (already quoted), standard input from `input`.
  Outcome run(const std::string& arguments, const std::string& input = "/dev/null") const {
    const std::string command = "TMPDIR=" + quote(file("tmp")) + " timeout -s KILL 120 " + quote(MAHJONG_REPLAY) +
                                " --stats " + arguments + " <" + quote(input) + " >" + quote(file("out")) + " 2>" +
                                quote(file("err"));
    return run_program::run(command, file("out"), file("err"));
  }

  static QJsonObject parse(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
    return document.object();
  }

  run_program::TempDir dir_;
};

// The fixture set a/: three logs, eight hands. a1.csv holds two games (a double win off
// seat 1's discard, a self-drawn win, a drawn hand with a dealer run, a win without a tai
// record, a tai record whose total is no number); a2.csv one drawn hand and no score
// record (all four tie first); a3.csv a win on a kong being added, a dealer run, last
// scores with two ties, and lines cut off after its last end line.
TEST_F(Stats, EveryFigureOfTheFixtureSetAsWorkedOutByHand) {
  const Outcome r = run("--format json " + quote(kSetA));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const QJsonObject all = parse(r.out);
  EXPECT_EQ(all["files"].toInt(), 3);
  EXPECT_EQ(all["games"].toInt(), 4);
  EXPECT_EQ(all["hands"].toInt(), 8);
  EXPECT_EQ(all["drawn"].toInt(), 2);
  EXPECT_EQ(all["drawn_rate"].toObject()["value"].toDouble(), 0.25);
  const struct {
    int wins, selfDrawn, wonHands, selfDrawnHands, dealIns, ready;
    std::optional<double> taiPerWin;
    int taiN;
    double scorePerHand;
    int dealerHands, dealerRepeats;
    std::array<int, 4> placements;
    double averagePlacement;
  } seats[] = {
      {2, 0, 2, 0, 1, 1, 2.0, 1, 2.0 / 8, 4, 1, {2, 1, 1, 0}, 1.75},
      {1, 1, 2, 1, 2, 0, 3.0, 1, -2.0 / 8, 2, 1, {2, 0, 1, 1}, 2.25},  // the x total is left out
      {1, 0, 1, 0, 1, 1, 4.0, 1, 1.0 / 8, 1, 0, {2, 0, 2, 0}, 2.0},
      {2, 0, 2, 0, 1, 1, 4.0, 2, -1.0 / 8, 1, 0, {2, 1, 0, 1}, 2.0},  // the kong robbed off seat 1
  };
  const QJsonArray list = all["seats"].toArray();
  ASSERT_EQ(list.size(), 4);
  for (int s = 0; s < 4; ++s) {
    const QJsonObject seat = list[s].toObject();
    const auto& e = seats[s];
    const auto value = [&](const char* name) { return seat[name].toObject()["value"].toDouble(); };
    EXPECT_EQ(seat["seat"].toInt(), s);
    EXPECT_EQ(seat["hands"].toInt(), 8) << s;
    EXPECT_EQ(seat["wins"].toInt(), e.wins) << s;
    EXPECT_EQ(seat["self_drawn"].toInt(), e.selfDrawn) << s;
    EXPECT_EQ(value("win_rate"), e.wonHands / 8.0) << s;
    EXPECT_EQ(value("self_drawn_rate"), e.selfDrawnHands / 8.0) << s;
    EXPECT_EQ(seat["deal_ins"].toInt(), e.dealIns) << s;
    EXPECT_EQ(value("deal_in_rate"), e.dealIns / 8.0) << s;
    EXPECT_EQ(seat["ready"].toInt(), e.ready) << s;
    EXPECT_EQ(value("ready_rate"), e.ready / 8.0) << s;
    EXPECT_EQ(value("tai_per_win"), *e.taiPerWin) << s;
    EXPECT_EQ(seat["tai_per_win"].toObject()["n"].toInt(), e.taiN) << s;
    EXPECT_EQ(value("score_per_hand"), e.scorePerHand) << s;
    EXPECT_EQ(seat["score_per_hand"].toObject()["n"].toInt(), 8) << s;
    EXPECT_EQ(seat["dealer_hands"].toInt(), e.dealerHands) << s;
    EXPECT_EQ(seat["dealer_repeats"].toInt(), e.dealerRepeats) << s;
    EXPECT_EQ(seat["games"].toInt(), 4) << s;
    for (int p = 0; p < 4; ++p) EXPECT_EQ(seat["placements"].toArray()[p].toInt(), e.placements[p]) << s;
    EXPECT_EQ(value("average_placement"), e.averagePlacement) << s;
    EXPECT_EQ(value("first_rate"), 0.5) << s;
  }
  // One win with a tai total: a mean without bounds, as null.
  const QJsonObject one = list[0].toObject()["tai_per_win"].toObject();
  EXPECT_TRUE(one["low"].isNull());
  EXPECT_TRUE(one["high"].isNull());

  // The text table rounds rates to 0.1 % and means to 0.01.
  const Outcome text = run(quote(kSetA));
  ASSERT_EQ(text.status, 0);
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "files 3  games 4  hands 8  drawn 2  drawn rate 25.0 % (7.1–59.1)");
  EXPECT_NE(text.out.find("4.00 (0.08–7.92)"), std::string::npos) << text.out;
  // TSV: a header and one row per seat.
  const Outcome tsv = run("--format tsv " + quote(kSetA));
  ASSERT_EQ(tsv.status, 0);
  EXPECT_EQ(std::count(tsv.out.begin(), tsv.out.end(), '\n'), 5);
  EXPECT_EQ(tsv.out.rfind("seat\thands\twins\tself_drawn\twin_rate\t", 0), 0u);
}

TEST_F(Stats, VersusComparesEachSeatsRatesAndMeans) {
  const Outcome r = run("--format json " + quote(kSetA) + " --versus " + quote(kSetB + "/b1.csv"));
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject all = parse(r.out);
  EXPECT_EQ(all["a"].toObject()["hands"].toInt(), 8);
  EXPECT_EQ(all["b"].toObject()["hands"].toInt(), 4);
  const QJsonArray versus = all["versus"].toArray();
  ASSERT_EQ(versus.size(), 4);
  const QJsonObject seat0 = versus[0].toObject();
  EXPECT_EQ(seat0["seat"].toInt(), 0);
  // Seat 0 won 2 of 8 hands in A and 2 of 4 in B; its changes were 0.25 and 1.25 a hand.
  const QJsonObject winRate = seat0["win_rate"].toObject();
  EXPECT_EQ(winRate["a"].toDouble(), 0.25);
  EXPECT_EQ(winRate["b"].toDouble(), 0.5);
  EXPECT_EQ(winRate["difference"].toDouble(), -0.25);
  EXPECT_NEAR(winRate["low"].toDouble(), -0.82456537261081212, 1e-13);
  EXPECT_NEAR(winRate["high"].toDouble(), 0.32456537261081212, 1e-13);
  EXPECT_NEAR(winRate["p"].toDouble(), 0.38647623077123266, 1e-13);
  const QJsonObject score = seat0["score_per_hand"].toObject();
  EXPECT_EQ(score["difference"].toDouble(), -1.0);
  EXPECT_NEAR(score["p"].toDouble(), 0.4721571691891612, 1e-13);
  // Seat 1 never got ready in either set: no spread, so no interval and no p.
  const QJsonObject ready = versus[1].toObject()["ready_rate"].toObject();
  EXPECT_EQ(ready["difference"].toDouble(), 0.0);
  EXPECT_TRUE(ready["p"].isNull());
  EXPECT_TRUE(ready["low"].isNull());
  for (const char* figure : {"win_rate", "self_drawn_rate", "deal_in_rate", "ready_rate", "tai_per_win",
                             "score_per_hand", "average_placement", "first_rate"}) {
    EXPECT_TRUE(seat0.contains(figure)) << figure;
  }

  const Outcome tsv = run("--format tsv " + quote(kSetA) + " --versus " + quote(kSetB));
  ASSERT_EQ(tsv.status, 0);
  EXPECT_EQ(std::count(tsv.out.begin(), tsv.out.end(), '\n'), 1 + 4 * 8);
  EXPECT_NE(tsv.out.find("p0\twin_rate\t0.25\t0.5\t-0.25\t"), std::string::npos) << tsv.out;
  const Outcome text = run(quote(kSetA) + " --versus " + quote(kSetB));
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("p0    win rate           25.0 %   50.0 %  -25.0 % (-82.5–32.5)  0.386"), std::string::npos) << text.out;
}

// Every log of both sets and the sample games in one folder, read in one run, and read
// in parts whose partials are merged in another order: the same bytes in every format.
TEST_F(Stats, MergedPartialsWriteWhatOneRunWrites) {
  const fs::path folder = dir_.path() / "logs";
  fs::create_directories(folder);
  std::vector<std::string> logs;
  for (const std::string& from : {kSetA, kSetB, std::string(SAMPLE_LOG_DIR)}) {
    for (const auto& entry : fs::directory_iterator(from)) {
      if (entry.path().extension() != ".csv") continue;
      fs::copy_file(entry.path(), folder / entry.path().filename());
      logs.push_back((folder / entry.path().filename()).string());
    }
  }
  std::sort(logs.begin(), logs.end());
  ASSERT_EQ(logs.size(), 7u);
  std::vector<std::string> whole;
  for (const char* format : {"text", "json", "tsv", "partial"}) {
    const Outcome r = run(std::string("--format ") + format + " " + quote(folder.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    whole.push_back(r.out);
  }
  // Splits: each log alone, two parts, three uneven parts.
  const std::vector<std::vector<std::vector<std::size_t>>> splits = {
      {{0}, {1}, {2}, {3}, {4}, {5}, {6}},
      {{0, 2, 4, 6}, {1, 3, 5}},
      {{6}, {0, 1, 2, 3}, {4, 5}},
  };
  for (std::size_t split = 0; split < splits.size(); ++split) {
    std::vector<std::string> partials;
    std::string concatenated;
    for (std::size_t part = 0; part < splits[split].size(); ++part) {
      std::string arguments = "--format partial";
      for (const std::size_t i : splits[split][part]) arguments += " " + quote(logs[i]);
      const Outcome r = run(arguments);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string name = file("part" + std::to_string(split) + "." + std::to_string(part));
      std::ofstream(name, std::ios::binary) << r.out;
      partials.insert(partials.begin(), name);  // merged in reverse order
      concatenated += r.out;
    }
    std::string names;
    for (const std::string& p : partials) names += " " + quote(p);
    const char* formats[] = {"text", "json", "tsv", "partial"};
    for (std::size_t f = 0; f < 4; ++f) {
      const Outcome merged = run(std::string("--merge --format ") + formats[f] + names);
      ASSERT_EQ(merged.status, 0) << merged.err;
      EXPECT_EQ(merged.out, whole[f]) << "split " << split << ", " << formats[f];
    }
    // All of them on standard input, one after another.
    const std::string piped = file("piped");
    std::ofstream(piped, std::ios::binary) << concatenated;
    const Outcome fromInput = run("--merge --format json -", piped);
    ASSERT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out, whole[1]) << "split " << split << " on standard input";
  }
  // A set compared through partials: --merge A... --versus B...
  const Outcome a = run("--format partial " + quote(kSetA));
  std::ofstream(file("a.partial"), std::ios::binary) << a.out;
  const Outcome b = run("--format partial " + quote(kSetB));
  std::ofstream(file("b.partial"), std::ios::binary) << b.out;
  const Outcome direct = run("--format json " + quote(kSetA) + " --versus " + quote(kSetB));
  const Outcome merged = run("--merge --format json " + quote(file("a.partial")) + " --versus " + quote(file("b.partial")));
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, direct.out);
  // One log alone (no worker) and the same log as a folder (a worker) write the same.
  const fs::path alone = dir_.path() / "alone";
  fs::create_directories(alone);
  fs::copy_file(kSetA + "/a1.csv", alone / "a1.csv");
  EXPECT_EQ(run("--format json " + quote((alone / "a1.csv").string())).out, run("--format json " + quote(alone.string())).out);
}

TEST_F(Stats, LogsAndPartialsThatCannotBeUsedAreLeftOutWithStatus1) {
  const Outcome missing = run("--format json " + quote(kSetA) + " " + quote(file("missing.csv")));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("missing.csv"), std::string::npos) << missing.err;
  EXPECT_EQ(parse(missing.out)["files"].toInt(), 3);  // not counted

  const Outcome lone = run("--format json " + quote(file("missing.csv")));
  EXPECT_EQ(lone.status, 1);
  EXPECT_EQ(parse(lone.out)["files"].toInt(), 0);

  std::ofstream(file("bad.partial")) << "{\"format\":\"mahjong-replay stats partial\",\"version\":9}";
  const Outcome good = run("--format partial " + quote(kSetA));
  std::ofstream(file("good.partial")) << good.out;
  const Outcome bad = run("--merge --format json " + quote(file("good.partial")) + " " + quote(file("bad.partial")) +
                          " " + quote(file("none.partial")));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.partial: not a --stats partial: a partial of version 9"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("none.partial: No such file or directory"), std::string::npos) << bad.err;
  EXPECT_EQ(parse(bad.out)["files"].toInt(), 3);

  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"", "missing LOG"},
      {"--format xml " + quote(kSetA), "--format needs text, json, tsv or partial"},
      {"--format json --format tsv " + quote(kSetA), "--format given twice"},
      {quote(kSetA) + " --versus", "missing LOG after --versus"},
      {"--merge", "missing PARTIAL"},
      {"--format partial " + quote(kSetA) + " --versus " + quote(kSetB), "--format partial takes one set"},
      {"--bogus " + quote(kSetA), "unknown option --bogus"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.arguments;
  }
}

}  // namespace
