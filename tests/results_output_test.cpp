// The --results formats: JSON that parses into the fields other tools rely on, and rows
// of tab-separated values, for a log of every ending.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/results_command.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "web/page_engine.h"

namespace {

// Writes the results of one sample log as JSON and as tab-separated rows into string streams, then
// reads the text back and checks the fields. Both tests get their entries from the same helper,
// which loads the log anew on each call, so neither depends on the other. The helper uses
// EXPECT_TRUE because an ASSERT cannot be used in a function that returns a value.
std::vector<results::Entry> sampleResults() {
  GameLog log;
  EXPECT_TRUE(log.loadFile(SAMPLE_LOG_DIR "/test2.csv"));
  return results::readResults(log);
}

TEST(ResultsOutput, JsonParsesWithEveryFieldAndNullForNone) {
  std::ostringstream out;
  writeResultsJson(sampleResults(), out);
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonArray hands = document.array();
  ASSERT_EQ(hands.size(), 6);
  for (const QJsonValue& value : hands) {
    const QJsonObject hand = value.toObject();
    for (const char* field : {"hand", "wind", "dealer", "run", "end", "wins", "changes", "scores", "first_line",
                              "last_line"}) {
      EXPECT_TRUE(hand.contains(field)) << field;
    }
  }
  EXPECT_EQ(hands[0].toObject()["wind"].toString().toStdString(), "東風東");
  const QJsonObject drawn = hands[3].toObject();
  EXPECT_EQ(drawn["end"].toString(), "drawn");
  EXPECT_TRUE(drawn["scores"].isNull());
  EXPECT_TRUE(drawn["wins"].toArray().isEmpty());
  const QJsonObject doubleWin = hands[4].toObject();
  EXPECT_EQ(doubleWin["end"].toString(), "double win");
  const QJsonArray wins = doubleWin["wins"].toArray();
  ASSERT_EQ(wins.size(), 2);
  EXPECT_EQ(wins[0].toObject()["winner"].toInt(), 2);
  EXPECT_EQ(wins[1].toObject()["winner"].toInt(), 0);
  EXPECT_EQ(wins[0].toObject()["from"].toInt(), 1);
  EXPECT_EQ(wins[0].toObject()["summary_text"].toString().toStdString(), "花牌莊家 連2拉2");
  EXPECT_EQ(wins[1].toObject()["line"].toInt(), 493);
  const QJsonObject selfDrawn = hands[2].toObject()["wins"].toArray()[0].toObject();
  EXPECT_TRUE(selfDrawn["from"].isNull());
  EXPECT_EQ(selfDrawn["word"].toString().toStdString(), "自摸");
  EXPECT_EQ(wins[0].toObject()["word"].toString().toStdString(), "胡");
  EXPECT_EQ(hands[5].toObject()["scores"].toArray()[0].toInt(), 35);
}

TEST(ResultsOutput, TsvHasAHeaderAndARowPerWinWithEmptyFieldsForNone) {
  std::ostringstream out;
  writeResultsTsv(sampleResults(), out);
  std::istringstream in(out.str());
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 1u + 7u);  // six hands, one with two wins
  EXPECT_EQ(rows[0].substr(0, 24), "hand\twind\tdealer\trun\tend");
  // Splits on tabs and keeps empty fields: "a\t\tb" gives "a", "" and "b". The text after the last
  // tab is added even when empty, so the field count is the number of tabs plus one.
  auto fields = [](const std::string& row) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t tab = row.find('\t'); tab != std::string::npos; tab = row.find('\t', start)) {
      f.push_back(row.substr(start, tab - start));
      start = tab + 1;
    }
    f.push_back(row.substr(start));
    return f;
  };
  for (const std::string& row : rows) EXPECT_EQ(fields(row).size(), 23u) << row;
  // Row 0 is the header and hands 1 to 3 take one row each, so hand 4 is row 4 and the double win
  // fills rows 5 and 6.
  const auto drawn = fields(rows[4]);
  EXPECT_EQ(drawn[4], "drawn");
  EXPECT_EQ(drawn[5], "");   // no winner
  EXPECT_EQ(drawn[13], "");  // no changes
  EXPECT_EQ(fields(rows[5])[5], "2");
  EXPECT_EQ(fields(rows[6])[5], "0");
  EXPECT_EQ(fields(rows[6])[0], "5");  // both rows of the double win name hand 5
}

// The web page of hands A to B of a longer game starts from the scores the game holds on
// entering hand A: its standings stand there too while no hand of the slice has scored,
// as the labels show them all along, and follow the slice's last score record once one
// has.
TEST(ResultsOutput, ThePagesStandingsOfASliceStartFromTheScoresItStartsWith) {
  const std::string seats = ",0,,,1A 2A,,,,,\n,1,,,1A 2A,,,,,\n,2,,,1A 2A,,,,,\n,3,,,1A 2A,,,,,\n";
  const std::string hand = ",E\xAD\xB7" "E,1,0,0\n" + seats + "1,1,\xA5\xE1,3A,1A 2A,,,,,\n";
  const struct {
    std::string ending;
    std::vector<int> seats, scores, ranks;  // best first
  } cases[] = {
      {"\xAC\x79\xA7\xBD", {0, 2, 1, 3}, {30, -5, -10, -15}, {1, 2, 3, 4}},  // drawn: no score record
      {"score,1,2,2,0", {1, 2, 0, 3}, {2, 2, 1, 0}, {1, 1, 3, 4}},
  };
  const std::string path = testing::TempDir() + "/slice-" + std::to_string(::getpid()) + ".csv";
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << hand << c.ending << "\n";
    Subject subject(path);
    static std::ostream nowhere(nullptr);
    subject.setSummaryStream(nowhere);
    ASSERT_EQ(subject.loadProblem(), "");
    subject.setStartScores({30, -10, -5, -15});
    subject.startAtHand(0);
    const QJsonDocument page = QJsonDocument::fromJson(QByteArray::fromStdString(web::resultsJson(subject)));
    const QJsonArray standings = page.object()["standings"].toArray();
    ASSERT_EQ(standings.size(), 4);
    for (int i = 0; i < 4; ++i) {
      const QJsonObject row = standings[i].toObject();
      EXPECT_EQ(row["seat"].toInt(), c.seats[i]) << i;
      EXPECT_EQ(row["score"].toInt(), c.scores[i]) << i;
      EXPECT_EQ(row["rank"].toInt(), c.ranks[i]) << i;
    }
  }
  std::filesystem::remove(path);
}

}  // namespace
