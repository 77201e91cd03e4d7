#pragma once
// The replay engine: the loaded game log, a cursor into it, the four seats, and the
// facts of the current hand that the status panel shows. The process has one, reached
// through getInstance; tests build their own.

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "player/player.h"
#include "replay/game_log.h"
#include "tiles/text.h"

class Subject {
 public:
  using Record = text::Fields;

  using MessageSink = std::function<void(const std::string&)>;
  // A message is cut to this many bytes (a quoted field can be megabytes long).
  static constexpr std::size_t kMaxMessageBytes = 512;

  // Creates the four seats and loads the named log. "Open file error!" on standard
  // error when it cannot be read; the log is then empty and loadProblem() says why.
  // `sink`, when given, hears the messages instead of standard error, loading included;
  // `loaderSink`, when given, hears everything the loader noticed instead (the log
  // check lists even what the log format drops on purpose).
  explicit Subject(const std::string& fileName, MessageSink sink = {}, GameLog::FindingSink loaderSink = {});
  // Loads a log from bytes in memory; `name` is what messages call the file.
  Subject(std::string name, std::string bytes, MessageSink sink = {});
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  // The process's one engine; the first call loads the file, later ones ignore it.
  static Subject& getInstance(const std::string& fileName);

  // Loads a whole stream as the log.
  void parse(std::istream& in);
  static Record split(std::string_view line, char delimiter) { return text::splitAll(line, delimiter); }

  // Advances the cursor by one line; an empty record at the end of the log.
  Record parseNextLog();
  // One replay step; false when the log is used up.
  bool run();
  // Interprets one record.
  void action(const Record& record);
  // Interprets a tai record, then the record after it, then writes the summary line.
  void countResult(const Record& record);
  // Jumps to the start of hand n (0-based); a hand index not below roundCount is ignored.
  void setRound(std::uint32_t n);
  // Replays the current hand up to turn group t; t not below turnCount is ignored.
  void setTurn(std::uint32_t t);
  // Has the four seats draw themselves on the current canvas.
  void render();

  std::string getWind() const { return windText; }
  std::array<std::string, 4> getCredit() const;
  std::array<std::string, 4> getDealer() const;
  const std::array<std::int32_t, 4>& getSeat() const { return seats; }
  std::int32_t getRemainCount() const { return remainCount; }

  // Where the summary lines go (standard output unless a test says otherwise), and
  // where messages about records that cannot be applied go (standard error).
  void setSummaryStream(std::ostream& out) { summaryOut_ = &out; }
  void setMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
  const std::string& fileName() const { return fileName_; }
  // Why the log could not be used, as the text after "mahjong-replay: " (for instance
  // "game.csv: No such file or directory"); empty when it was read. A log that cannot
  // be used replays as an empty log.
  const std::string& loadProblem() const { return loadProblem_; }
  GameLog::LoadResult::Status loadStatus() const { return loadStatus_; }
  // The 1-based file line of the record read last; 0 before any.
  std::uint64_t lastLineNumber() const;
  // Also report tile codes and bonus ranks that name no picture (the log check does).
  void setCheckTileCodes(bool check) { checkTileCodes_ = check; }

  std::uint32_t roundCount = 0;
  std::uint32_t turnCount = 0;
  std::uint32_t currRound = 0;
  std::uint32_t currTurn = 0;
  std::uint32_t currLine = 0;
  GameLog logs;
  std::string windText;
  std::array<std::unique_ptr<Player>, 4> players;
  std::pair<std::int32_t, std::int32_t> dealer{0, 0};
  std::array<std::int32_t, 4> seats{0, 0, 0, 0};
  std::int32_t currSeat = -1;
  std::int32_t remainCount = 64;

 private:
  void createPlayers();
  GameLog::FindingSink loaderNotice();
  void finishLoading();
  Record setUpHand(const Record& header);
  void applyScore(const Record& record);
  // Reports, with the file and line of the line read last, that a record was not applied.
  void report(const std::string& message) const;
  void checkCodes(const Record& record, bool seatLine) const;

  std::string fileName_;
  std::string loadProblem_;
  GameLog::LoadResult::Status loadStatus_ = GameLog::LoadResult::Status::kLoaded;
  std::ostream* summaryOut_;
  MessageSink messageSink_;
  // The line read last: a number the loader gave, or where the line starts in the log
  // (its number is counted only when a message needs it).
  std::uint64_t lastLineNumber_ = 0;
  std::uint64_t lastLineStart_ = 0;
  bool lastLineFromLog_ = false;
  bool checkTileCodes_ = false;
};

namespace morvane {
// The process's replay engine, set by the window (or the headless mode) at start-up.
extern Subject* morvane;
}  // namespace morvane
