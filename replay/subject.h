#pragma once
// The replay engine: the loaded game log, a cursor into it, the four seats, and the
// facts of the current hand that the status panel shows. Whoever replays a log makes
// one and passes it on (a headless mode, the window, a test). Its reading of the log
// and its steps are in subject.cpp, its scores in subject_scores.cpp, its jumps and
// steps back in subject_navigation.cpp.

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/player.h"
#include "replay/game_log.h"
#include "tiles/text.h"
#include "tiles/tiles.h"

class Subject {
 public:
  using Record = text::Fields;

  using MessageSink = std::function<void(const std::string&)>;

  // How much of a log file is indexed when it is opened.
  enum class Indexing {
    kWhole,     // all of it, before the constructor returns
    kOnDemand,  // the first hand; the rest as the replay reaches it, or takeInMore()
    kFollow,    // on demand, and what is appended to the file later is taken in too
  };
  // Creates the four seats and loads the named log. "Open file error!" on standard
  // error when it cannot be read; the log is then empty and loadProblem() says why.
  // `sink`, when given, hears the messages instead of standard error, the loader's too
  // (the "Open file error!" line itself always goes to standard error);
  // `loaderSink`, when given, hears everything the loader noticed instead (the log
  // check lists even what the log format drops on purpose).
  explicit Subject(const std::string& fileName, MessageSink sink = {}, GameLog::FindingSink loaderSink = {},
                   Indexing indexing = Indexing::kWhole);
  // Loads a log from bytes in memory; `name` is what messages call the file.
  Subject(std::string name, std::string bytes, MessageSink sink = {});
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  // Indexing on demand (a log opened kOnDemand or kFollow; with kWhole these find
  // nothing more to do). roundCount is the hands known so far and only grows. Every
  // move (run, setRound, goToLine, turnForward, ...) reads on as far as it needs by
  // itself: a hand jump past what is indexed waits only for the hands up to it. A
  // window indexes the rest a budget at a time from a timer, without blocking:
  //
  //   while (!logComplete()) { takeInMore(4 << 20); hand box maximum = roundCount; }
  //
  // Reads on by about `budget` bytes; the hand count after it.
  std::uint32_t takeInMore(std::uint64_t budget = GameLog::kReadPiece);
  // Reads on until hand n (0-based) is known, if the log holds it; true when it is.
  bool ensureHand(std::uint32_t n);
  // Everything there is now (of a followed log: what has been written so far).
  void indexAll();
  // A followed log's input is over (the idle end): a last line without its line end is
  // taken as a line, and an open hand is dropped.
  void finishInput();
  // Nothing more can come: the whole log is indexed and not followed.
  bool logComplete() const { return logs.atEnd(); }
  // The last run() found nothing more to read (the window shows "End" for this when
  // logComplete()). Following, it means: the end of what has been written so far; the
  // next run() after takeInMore() found a new hand goes on into it.
  bool usedUp() const { return usedUp_; }
  bool waitingForMore() const { return usedUp_ && !logs.atEnd(); }
  // Whether the file changed since it was last read (GameLog::checkFile): kAppended
  // is more to take in (takeInMore); kRewritten, kTruncated, kReplaced and kDeleted
  // are what a window offers File > Reload for.
  GameLog::Change checkFile() const { return logs.checkFile(); }
  // File > Reload: the log read again from the start, indexed as it was opened, then
  // the step that reads the same file line as before when that is the same step of the
  // same hand (`samePlace` set), else the nearest step not after the old one (the same
  // hand's step, or the last step of the last hand left). A failure keeps everything
  // as it was.
  GameLog::LoadResult reload(bool& samePlace);
  // How the next open or reload indexes a log file (a window's Play > Follow sets it).
  void setIndexing(Indexing indexing) { indexing_ = indexing; }
  Indexing indexing() const { return indexing_; }

  // Loads a whole stream as the log.
  void parse(std::istream& in);
  static Record split(std::string_view line, char delimiter) { return text::splitAll(line, delimiter); }

  // Advances the cursor by one line; an empty record at the end of the log.
  Record parseNextLog();
  // One replay step; false when the log is used up. Every step, also the one that finds
  // the end, starts by clearing each seat's drawn tile and action picture, so that they
  // show until the next step however often the table is drawn.
  bool run();
  // Interprets one record.
  void action(const Record& record);
  // Interprets a tai record, then the record after it, then writes the summary line.
  void countResult(const Record& record);
  // Jumps to the start of hand n (0-based); a hand index not below roundCount is ignored.
  void setRound(std::uint32_t n);
  // Replays the current hand up to turn group t; t not below turnCount is ignored. A
  // turn the hand skips stops as the hand's next turn that has lines would. After the
  // log is used up it replays the last hand.
  void setTurn(std::uint32_t t);

  // Moves that a viewer offers besides playing on. A step is one run(); steps are
  // counted per hand from its set-up, as setRound and then run() reach them.
  // One step back: the state forward playback holds after the step before (from a
  // hand's first step, the previous hand's last step; after the log is used up, its
  // last step). Prints no summary line. False, nothing changed, when there is no step
  // before.
  bool stepBack();
  // The step that reads file line `line` (1-based; its last reading when a line is read
  // twice; a line read within another step names that step). False, nothing changed,
  // when no step of any hand reads it.
  bool goToLine(std::uint64_t line);
  // The turn box's value (currTurn) plus or minus one, as setTurn reaches it; past the
  // hand's ends into the next hand's start or the previous hand's last turn. turnBack
  // prints no summary line. False, nothing changed, when there is nowhere to go.
  bool turnForward();
  bool turnBack();
  // The first and the last step of the current hand (the last hand after the log is
  // used up).
  void goToHandStart();
  void goToHandEnd();
  // For a timeline over a hand's steps. One step: the turn group and place there of the
  // line it read last, and that line's 1-based file line.
  struct StepLine {
    std::uint32_t turn = 0;
    std::uint32_t index = 0;
    std::uint64_t line = 0;
  };
  // At most this many steps of a hand are listed (a hostile hand may have millions).
  static constexpr std::size_t kMaxListedSteps = 1u << 16;
  // The steps of hand h (0-based) as run() makes them from the hand's start, the first
  // kMaxListedSteps of them, found on scratch seats; `count`, when given, gets the
  // number of all of them. Nothing for a hand the log does not hold.
  std::vector<StepLine> handSteps(std::uint32_t h, std::uint32_t* count = nullptr);
  // The step shown: the hand of the line it read last and its 1-based index there;
  // {roundCount, 0} before any step.
  std::pair<std::uint32_t, std::uint32_t> shownStep() const;
  // Step `step` (1-based) of hand h, as forward playback reaches it; false, nothing
  // changed, for a step the log does not have.
  bool goToStep(std::uint32_t h, std::uint32_t step);
  // Loads another log in place of this one. On success everything is as after
  // construction with that file; on failure (unreadable, wrong encoding) the log and
  // the position stay and the result says why.
  GameLog::LoadResult open(const std::string& fileName);

  // Replaying hands in parallel (--summary in worker processes). A worker starts at a
  // hand with fresh seats that hold the credits and score changes forward playback
  // enters it with; it may take over from forward playback after that hand's first step
  // only when the step set up every seat afresh and left the same state.
  // Starts the replay afresh before hand n (0-based), as described above.
  void startAtHand(std::uint32_t n);
  // Whether the next run() starts by reading hand n's first line: nothing of hand n is
  // read yet, and nothing is left of the hands before but a drawn-hand line, which that
  // step passes over.
  bool nextStepStartsHand(std::uint32_t n) const;
  // The replay has read a line of hand n, or of a later hand.
  bool readIntoHand(std::uint32_t n) const {
    return currRound > n || (currRound == n && (currTurn != 0 || currLine != 0));
  }
  // The last run() set up a hand whose four seat lines named the four seats: no seat
  // kept anything from before it but its credits.
  bool lastStepSetUpEverySeat() const { return setUpSeats_ == 0xF; }
  // Everything a later step reads, as bytes: equal states replay alike from here on.
  // Leaves out the cursor, the step counts and the line read last, which the next line
  // sets.
  std::string replayState() const;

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
  // The text of that record's line as the log holds it (Big5); empty before any, and for
  // a line the loader noted rather than read.
  std::string_view lastLineText() const;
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
  std::int32_t remainCount = tiles::kWallTiles;
  // Where the latest discard at the table lies; nowhere before any, and after a seat is
  // set up afresh.
  const Player::DiscardRef& latestDiscard() const { return latestDiscard_; }

  // The scores the log's first hand is entered with (all 0 unless set): a log cut from a
  // longer game starts from what playing on from that game's start holds there. Applies
  // from the next start of the replay (startAtHand, a hand jump, open()).
  void setStartScores(const std::array<std::int32_t, 4>& scores) { startScores_ = scores; }
  const std::array<std::int32_t, 4>& startScores() const { return startScores_; }

 private:
  using Scores = std::array<std::int32_t, 4>;
  Scores startScores_{};
  static constexpr std::uint32_t kNoHand = UINT32_MAX;
  static constexpr std::uint32_t kUnknown = UINT32_MAX - 1;
  // A step: its hand and its 1-based index there. `end` is the used-up state after it.
  struct Position {
    std::uint32_t hand;
    std::uint32_t step;
    bool end;
    bool operator<(const Position& o) const {
      if (end != o.end) return o.end;
      return hand != o.hand ? hand < o.hand : step < o.step;
    }
  };

  // roundCount after the log took in more hands.
  void syncHands();
  // Reads on by one hand; false when no new hand came.
  bool takeInHand();
  void createPlayers();
  void resetReplay();
  GameLog::FindingSink loaderNotice();
  void finishLoading();
  Record setUpHand(const Record& header);
  void applyScore(const Record& record);
  // The four scores of a score record that forward playback applies; empty for any
  // other record, and for one whose scores cannot be read (said when `tell` is set).
  std::optional<Scores> readScores(const Record& record, bool tell);
  // The scores that hand g's last line sets, if it is a score record that applies.
  std::optional<Scores> handScores(std::uint32_t g);
  // The latest hand before hand n whose score record applies, or kNoHand.
  std::uint32_t scoringHandBefore(std::uint32_t n);
  // Points the cursor before hand n and gives the seats the credits that forward
  // playback holds on entering it; the deltas too when `deltas` is set.
  void enterHand(std::uint32_t n, bool deltas);
  void turnJump(std::uint32_t hand, std::uint32_t t);
  // The state of forward playback at `to`, replayed from its hand's start.
  void replayTo(const Position& to);
  Position position() const;
  std::uint32_t currentHand() const;
  // Steps of hand h: those that setRound(h) and then run() make before reaching a line
  // of a later hand. Found once, on scratch seats.
  std::uint32_t stepCount(std::uint32_t h);
  // Where `line` is read last within the steps of hand h, if it is.
  std::optional<Position> findLine(std::uint32_t h, std::uint64_t line);
  // Runs `f` on fresh seats with nothing printed, then puts every bit of the replay's
  // state back as it was.
  template <typename F>
  auto onScratch(F&& f);  // Reports, with the file and line of the line read last, that a record was not applied.
  void report(const std::string& message) const;
  // The check's findings about the tile codes of the record whose hand `player` has just
  // taken in, when the check asks for them.
  void checkCodes(const Player& player, const Record& record, bool seatLine) const;

  Player::DiscardRef latestDiscard_;
  std::string fileName_;
  Indexing indexing_ = Indexing::kWhole;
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

  // The step reached last, counted within the hand of the last line it read.
  std::uint32_t stepHand_ = kNoHand;
  std::uint32_t stepIndex_ = 0;
  std::uint32_t readHand_ = kNoHand;
  // The last run() found the log used up.
  bool usedUp_ = false;
  // The seats (a bit each) that the last run()'s hand set-up gave a seat line.
  std::uint32_t setUpSeats_ = 0;
  // Per hand, filled as needed: its step count, and the hand whose score it enters with.
  std::vector<std::uint32_t> stepCounts_;
  std::vector<std::uint32_t> scoringHands_;
  // A line number to watch for while a hand is searched, and whether a step read it.
  std::uint64_t watchedLine_ = 0;
  bool watchedRead_ = false;
};
