#pragma once
// The game log: the lines of the file that the replay will read, grouped into hands and
// turn groups, in memory the program owns. A log file is never mapped. A regular file is
// read once, start to end, to find its hands; what each hand's lines are is kept only for
// the few hands in use, read again from the file (pread) when a hand is needed, and
// checked against what was read first: a line that is gone or changed ends the log there,
// with one message. A pipe or a stream is kept whole. Only turn groups that hold lines
// are stored, so a hand's size does not depend on how high its turn numbers go.
//
// Each stored line costs about its own length: its bytes, its length and how far its
// line number is from the line before it (one byte for a line that follows directly);
// a turn group costs 12 bytes. Lines that fit no kind, and lines longer than
// kMaxLineBytes, are not stored.
//
// Indexing on demand. loadFile can stop once it has found a few hands (LoadOptions::hands)
// and keep the file open: indexMore, ensureHands and indexAll then read on from where it
// stopped, a piece at a time, and handCount() grows as hands are found. A hand is taken
// in only when its end line (and that line's line end) has been read: an open hand, and
// a line still without its line end, wait across calls. The input is over when the end
// of the file is reached, unless the log is followed (LoadOptions::follow): then the end
// is only the end of what has been written so far, later calls take in what is appended,
// and finishInput() says the input is over (a last line without a line end then counts
// as a line, as it does at the end of a file that is not followed). A typical window:
//
//   log.loadFile(path, sink, {1, false});      // the first hand, at once
//   every few milliseconds: log.indexMore(4 << 20); handCount() for the hand box;
//   stop when log.atEnd().
//
// Every query below answers for what is indexed so far; cutOff() only once atEnd().
// The in-memory and stream loads, and loadFile without options, index the whole log.
#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameLog {
 public:
  // Longer lines are passed over with a message, without being stored.
  static constexpr std::uint64_t kMaxLineBytes = std::uint64_t{64} << 20;
  // A hand whose lines change turn more often than this (a game's hand does so a few
  // hundred times) keeps only the lines that continue its last turn group, and its end
  // line; the others are passed over with one message.
  static constexpr std::uint32_t kMaxTurnChanges = std::uint32_t{1} << 20;
  // The file is read this much at a time.
  static constexpr std::size_t kReadPiece = std::size_t{1} << 20;

  // Something the loader noticed about a line: its 1-based line number and a message.
  struct Finding {
    std::uint64_t line;
    std::string message;
    // True for what the log format itself defines as dropped (lines of no kind, a last
    // hand without an end line): the viewer keeps quiet about those.
    bool definedDrop;
  };
  using FindingSink = std::function<void(const Finding&)>;

  // How a load went. `problem` says why the log cannot be used, for a message after
  // "mahjong-replay: ": "LOG: <the system's error>" when the file cannot be read,
  // "LOG looks like UTF-8 text; the log must be Big5" (or UTF-16) for a file in the
  // wrong encoding. The log is then empty.
  struct LoadResult {
    enum class Status { kLoaded, kUnreadable, kWrongEncoding };
    Status status = Status::kLoaded;
    std::string problem;
    explicit operator bool() const { return status == Status::kLoaded; }
  };

  GameLog();
  ~GameLog();
  GameLog(GameLog&&) noexcept;
  GameLog& operator=(GameLog&&) noexcept;

  // Files the lines of `bytes`. Lines that fit no kind, and the lines after the last
  // end line, are dropped; `notice` hears of each line the loader drops or cannot file
  // as written (the check mode lists them; the viewer keeps quiet about the cases the
  // log format defines). `name` is what a wrong-encoding problem calls the log.
  LoadResult load(std::string_view bytes, const FindingSink& notice = {}, const std::string& name = "log");
  // The same for a whole stream, read a piece at a time.
  LoadResult load(std::istream& in, const FindingSink& notice = {}, const std::string& name = "log");
  // The same for a file: a regular file or a pipe, opened and read once. Directories,
  // devices and files that cannot be opened or read are refused.
  LoadResult loadFile(const std::string& path, const FindingSink& notice = {});

  // How far loadFile reads before it returns, and whether the file is followed.
  static constexpr std::uint32_t kAllHands = UINT32_MAX;
  struct LoadOptions {
    // Read until this many hands are known, or to the end of what is there. The
    // encoding is judged first, from the first 4 kB (or all there is when followed).
    std::uint32_t hands = kAllHands;
    // The end of the file is not the end of the log: what is appended later is taken
    // in by the calls below, until finishInput().
    bool follow = false;
  };
  LoadResult loadFile(const std::string& path, const FindingSink& notice, LoadOptions options);

  // Reads on by at most about `budget` bytes (at least one piece when there is one) and
  // files what it read. True when it read bytes; false when there was nothing to read
  // now (the input is over, or a followed file has no new bytes yet). New hands show in
  // handCount(). Findings go to the sink given to loadFile, as they are found.
  bool indexMore(std::uint64_t budget = kReadPiece);
  // Reads on until at least `hands` hands are known or there is nothing more to read
  // now; true when they are known.
  bool ensureHands(std::uint32_t hands);
  // Reads everything there is now. Not followed, the input is then over.
  void indexAll();
  // The input is over: reads what there is, takes a last line without a line end as a
  // line, drops the open hand (cutOff() names it) and lets go of a pipe.
  void finishInput();
  // No more can come: the whole log is indexed (always true for the in-memory loads).
  bool atEnd() const { return reader_ == nullptr; }
  // Whether the log is followed; stop following with finishInput().
  bool following() const;
  // A followed regular file is read no further than `end` bytes (until the limit is
  // raised): the bytes beyond wait as if not written yet. Follow mode reads only what its
  // last look for a rewrite counted.
  void limitReading(std::uint64_t end) { readLimit_ = end; }
  // Bytes read from the input so far: the hands, the open hand and a partial line.
  std::uint64_t bytesRead() const { return bytesRead_; }
  // The file line of the end line of the last hand taken in (0 before any): every line
  // up to it has been filed.
  std::uint64_t indexedLines() const { return indexedLines_; }
  // The descriptor being read while the input is not over (-1 after): a followed pipe
  // is polled on it.
  int inputDescriptor() const { return reader_ ? file_.fd() : -1; }
  // Why reading stopped when the input turned out unusable after loadFile returned (a
  // followed file whose first bytes were judged later, or a read error): kLoaded else.
  const LoadResult& inputProblem() const { return inputProblem_; }
  // Whether the file was found changed on disk: a hand read again no longer as it was
  // read first, or the file cut shorter while it was read (the loader's sink has heard
  // of it). The log then ends before what was lost, and a replay of it ends early.
  bool changedOnDisk() const { return changeFound_ || cutShorter_; }

  // What the open file was when it had been read this far: to tell an append from a
  // rewrite. `tailHash` hashes the last kTailBytes (or fewer) before `end`; a followed
  // file's `prefixHash` hashes every byte before `end` (`prefixKnown`).
  static constexpr std::uint64_t kTailBytes = std::uint64_t{64} << 10;
  struct FileState {
    std::uint64_t size = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t end = 0;  // bytes read
    std::uint64_t tailHash = 0;
    std::uint64_t prefixHash = 0;
    bool prefixKnown = false;
    bool operator==(const FileState&) const = default;
  };
  enum class Change {
    kUnchanged,  // the same bytes (a touch, or no change at all)
    kAppended,   // grown, the bytes read still as they were
    kRewritten,  // the bytes read are no longer what they were
    kTruncated,  // shorter than what was read
    kReplaced,   // the name now names another file (moved over, or made anew)
    kDeleted,    // the name names nothing
  };
  // The state of a regular file as read so far; all zero for a pipe or bytes in memory.
  FileState fileState() const;
  // Compares the file under its name, and the open descriptor, with `since` (by
  // default what was read so far). A pipe or bytes in memory: always kUnchanged. The
  // bytes looked at are the last kTailBytes before since.end; with `wholePrefix` (and a
  // prefixHash in `since`) every byte before it, which finds a rewrite anywhere in what
  // was read at the cost of reading it all again (from the page cache, about 0.1 s a GB).
  Change checkFile() const;
  Change checkFile(const FileState& since, bool wholePrefix = false) const;
  static const char* describe(Change change);

  std::uint32_t handCount() const {
    return fileBacked_ ? available_ : static_cast<std::uint32_t>(hands_.size());
  }
  // Turn groups of a hand, empty ones included.
  std::uint32_t turnGroupCount(std::uint32_t hand) const {
    if (fileBacked_) return hand < available_ ? stepsOf(hand).turnGroups : 0;
    return hand < hands_.size() ? hands_[hand].turnGroups : 0;
  }
  std::uint32_t lineCount(std::uint32_t hand, std::uint32_t turn) const;
  // The first turn group numbered `turn` or later that holds a line, or the hand's
  // turn group count when there is none.
  std::uint32_t nextFilledTurn(std::uint32_t hand, std::uint32_t turn) const;
  // A line without its line end; empty when there is no such line. Reading the lines
  // of a group in order costs a constant time per line.
  std::string_view line(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const;
  // The same line, and the count of lines in its turn group as lineCount gives it: the
  // replay asks for both at every line it reads.
  std::string_view line(std::uint32_t hand, std::uint32_t turn, std::uint32_t index, std::uint32_t& groupLines) const;
  // The 1-based number in the file of that line; 0 when there is no such line.
  std::uint64_t lineNumber(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const;
  // A cheap token for that line (0 for none); lineNumberAt turns it into its number.
  std::uint64_t lineStart(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const;
  std::uint64_t lineNumberAt(std::uint64_t token) const;
  // Lines filed into hands.
  std::uint64_t totalLines() const { return totalLines_; }
  // The hands of a regular file are kept in memory up to about this many bytes of lines
  // (and always the two used last).
  static constexpr std::uint64_t kCachedBytes = std::uint64_t{64} << 20;
  static constexpr std::size_t kCachedHands = 32;
  // Another bound than kCachedBytes (the processes that share a replay share it).
  void setCacheBudget(std::uint64_t bytes) { cacheBytes_ = bytes; }
  // How many times hands were read again from the file (each read takes in a few).
  std::uint64_t readsAgain() const { return readsAgain_; }
  // Small hands are read again together, up to this many or this many bytes at a time.
  static constexpr std::uint32_t kHandsReadTogether = 256;
  static constexpr std::uint64_t kBytesReadTogether = std::uint64_t{256} << 10;

  // What follows the last end line, which belongs to no hand: its first line (its
  // header's, if it has one), the log's last line, and the header line itself.
  struct CutOff {
    std::uint64_t firstLine = 0;
    std::uint64_t lastLine = 0;
    std::string header;
  };
  // Set when lines other than blank ones follow the last end line.
  const std::optional<CutOff>& cutOff() const { return cutOff_; }

 private:
  // A turn group: `lineCount` lines from `begin` in its hand's stored text.
  struct Group {
    std::uint32_t turn;
    std::uint32_t lineCount;
    std::uint32_t begin;
  };
  struct Hand {
    std::uint32_t firstGroup;
    std::uint32_t groupEntries;
    std::uint32_t turnGroups;
    std::uint64_t textBegin;
    std::uint64_t firstNumber;  // the line number of its first stored line
  };
  // One stored line.
  struct Entry {
    std::uint64_t next;  // where the line after it starts
    std::uint64_t number;
    std::string_view text;
  };
  // The line asked for last: the replay asks for lines in order.
  struct Cursor {
    std::size_t hand = SIZE_MAX;
    std::size_t group = 0;
    std::uint32_t index = 0;
    std::uint32_t ordinal = 0;  // the line's place in its hand
    Entry entry{};
  };
  // Where a hand of a regular file lies, and what its lines were when it was read: its
  // first byte and the line before its first line, as steps from the hand before (every
  // kCheckpointEvery-th hand's are kept whole), the hash of its lines and its turn groups.
  // It ends where the next hand begins (the last one, at rangesEnd_).
  struct RangeSteps {
    std::uint32_t fileStep;
    std::uint32_t lineStep;
    std::uint32_t turnGroups;
  };
  // A hand's range in 8 bytes, since a log can hold millions of tiny hands: small steps and
  // turn group counts are packed into one word (kFileBits, kLineBits, kTurnBits from the
  // low bit: a game's hands, under 16 KiB, 256 lines and 512 turn groups, fit). Others
  // are kept aside, the word then kWide | their place: in wideTurns_ (8 bytes: 16-bit
  // steps and the turn group count; a tiny hand with a high turn number), or else whole
  // in wideRanges_ (kWholeSteps set).
  struct HandRange {
    std::uint32_t hash;
    std::uint32_t packed;
  };
  static constexpr std::uint32_t kFileBits = 14;
  static constexpr std::uint32_t kLineBits = 8;
  static constexpr std::uint32_t kTurnBits = 9;
  static constexpr std::uint32_t kWide = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kWholeSteps = std::uint32_t{1} << 30;
  static constexpr std::uint32_t kPlace = kWholeSteps - 1;
  static_assert(kFileBits + kLineBits + kTurnBits == 31);
  RangeSteps stepsOf(std::uint32_t hand) const {
    const std::uint32_t packed = ranges_[hand].packed;
    if (packed & kWide) {
      if (packed & kWholeSteps) return wideRanges_[packed & kPlace];
      const std::uint64_t wide = wideTurns_[packed & kPlace];
      return {static_cast<std::uint32_t>(wide & 0xFFFF), static_cast<std::uint32_t>((wide >> 16) & 0xFFFF),
              static_cast<std::uint32_t>(wide >> 32)};
    }
    return {packed & ((1u << kFileBits) - 1), (packed >> kFileBits) & ((1u << kLineBits) - 1),
            packed >> (kFileBits + kLineBits)};
  }
  static constexpr std::uint32_t kCheckpointEvery = 256;
  struct Checkpoint {
    std::uint64_t fileBegin;
    std::uint64_t lineBefore;
  };
  // Hands read again from the file, a few neighbours at a time: a log of just those.
  struct CachedHand;
  // The log file itself, kept open to read hands again.
  class File {
   public:
    File() = default;
    explicit File(int fd) : fd_(fd) {}
    ~File();
    File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    File& operator=(File&& other) noexcept;
    int fd() const { return fd_; }

   private:
    int fd_ = -1;
  };
  class Builder;
  // The input still being read: the builder with its open hand and partial line.
  struct Reader;
  // Tests reach the stored state through it, to break an invariant on purpose.
  friend struct GameLogProbe;

  void clear();
  const Group* findGroup(std::uint32_t hand, std::uint32_t turn) const;
  // Line `index` of group g of hand h; needs index < the group's line count.
  const Entry& entryAt(std::size_t h, std::size_t g, std::uint32_t index) const;
  // The line at place `ordinal` of hand h, or null past its end.
  const Entry* entryAtOrdinal(std::size_t h, std::uint32_t ordinal) const;
  // Hand h of a regular file, read again if it is not kept, as the log that holds it and
  // its place there; null when the file no longer holds it as it was (the log then ends
  // before it).
  const GameLog* cachedHand(std::uint32_t hand, std::uint32_t& local) const;
  // The same when it is not the hand used last.
  const GameLog* findCachedHand(std::uint32_t hand, std::uint32_t& local) const;
  // Reads hand h of a regular file again with its small neighbours: those after it, or
  // with `back` those before it. Hands that no longer match are left out (and marked).
  std::unique_ptr<CachedHand> readAgain(std::uint32_t hand, bool back) const;
  // Where hand h of a regular file begins, and the line before it.
  Checkpoint rangeOf(std::uint32_t hand) const;
  // Notes where the next hand of a regular file lies; false when it is more than 4 GiB
  // of file or lines past the hand before.
  bool addRange(std::uint64_t fileBegin, std::uint64_t lineBefore, std::uint32_t hash, std::uint32_t turnGroups);
  Entry decode(std::uint64_t pos, std::uint64_t previousNumber) const;

  // A hand's lines in replay order, each: a varint of (length << 1 | explicit), then,
  // when explicit, how far its line number is from the line stored before it (zigzag:
  // after sorting it can be lower), then the bytes. A line numbered one more than the
  // line before it, the usual case, needs no number at all.
  std::string text_;
  std::vector<Group> groups_;
  std::vector<Hand> hands_;
  std::uint64_t totalLines_ = 0;
  std::optional<CutOff> cutOff_;
  // A regular file: its hands are found once and read again when needed.
  bool fileBacked_ = false;
  File file_;
  std::string path_;
  std::deque<HandRange> ranges_;
  std::deque<std::uint64_t> wideTurns_;
  std::deque<RangeSteps> wideRanges_;
  std::vector<Checkpoint> checkpoints_;
  Checkpoint lastRange_{};  // of the hand filed last
  std::uint64_t rangesEnd_ = 0;
  FindingSink changeSink_;
  mutable std::uint32_t available_ = 0;  // hands before the first one found changed
  mutable std::vector<std::unique_ptr<CachedHand>> cache_;
  // Hands whose lines were kept as they were found, in file order, not used yet: read in
  // order, the replay takes them from here without reading them again (within the
  // cache's bounds, counted together with cache_).
  mutable std::vector<std::unique_ptr<CachedHand>> found_;
  // Whether the hands now being found are kept: while the reads are for the next hand
  // the replay needs (on demand), not for a jump or a background index.
  bool keepFound_ = false;
  // Whether a hand found now is to be kept; takes in the lines of a hand just found
  // (with the hands found before it when they fit in one read's bounds), or drops them
  // when there is no room.
  bool roomToKeep() const;
  void keepFound(std::uint32_t hand, std::string_view text, const Group* groups, std::size_t groupCount,
                 std::uint32_t turnGroups, std::uint64_t firstNumber);
  mutable std::uint64_t uses_ = 0;
  mutable std::uint64_t readsAgain_ = 0;
  // The group found last: the replay asks for the same group several times per line.
  mutable std::size_t lastGroup_ = 0;
  mutable Cursor cursor_;
  // Reading on demand; null once the input is over.
  std::unique_ptr<Reader> reader_;
  std::uint64_t bytesRead_ = 0;
  std::uint64_t indexedLines_ = 0;
  // The last bytes read, up to kTailBytes, for the change check.
  std::string tail_;
  FileState opened_{};  // the file's identity when it was opened
  LoadResult inputProblem_;
  // A hand read again no longer matches: no hand after it is taken in.
  mutable bool changeFound_ = false;
  // The file was cut shorter than it was seen while it was read.
  bool cutShorter_ = false;
  std::uint64_t cacheBytes_ = kCachedBytes;

  FileState lastRead_{};  // size and time when bytes were read last
  std::uint64_t readLimit_ = UINT64_MAX;  // see limitReading
  void readPiece(std::uint64_t budget, bool& any);
  void stopReading();
  static FileState stateOf(const struct stat& info);
};
