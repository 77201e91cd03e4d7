#pragma once
// The game log in memory: the file's bytes, read once, and compact views of its lines
// grouped into hands and turn groups. Only turn groups that hold lines are stored, so
// a hand's size does not depend on how high its turn numbers go.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameLog {
 public:
  // Something the loader noticed about a line: its 1-based line number and a message.
  struct Finding {
    std::uint64_t line;
    std::string message;
    // True for what the log format itself defines as dropped (lines of no kind, a last
    // hand without an end line): the viewer keeps quiet about those.
    bool definedDrop;
  };
  using FindingSink = std::function<void(const Finding&)>;

  GameLog();
  ~GameLog();
  GameLog(GameLog&&) noexcept;
  GameLog& operator=(GameLog&&) noexcept;

  // Takes the file's whole text and files its lines. Lines that fit no kind, and the
  // lines after the last end line, are dropped; `notice` hears of each line the loader
  // drops or cannot file as written (the check mode lists them; the viewer keeps quiet
  // about the cases the log format defines).
  void load(std::string bytes, const FindingSink& notice = {});
  // The same for a file mapped into memory (or read, when it cannot be mapped).
  // False when the file cannot be opened or read.
  bool loadFile(const std::string& path, const FindingSink& notice = {});

  std::uint32_t handCount() const { return static_cast<std::uint32_t>(hands_.size()); }
  // Turn groups of a hand, empty ones included.
  std::uint32_t turnGroupCount(std::uint32_t hand) const;
  std::uint32_t lineCount(std::uint32_t hand, std::uint32_t turn) const;
  // The first turn group numbered `turn` or later that holds a line, or the hand's
  // turn group count when there is none.
  std::uint32_t nextFilledTurn(std::uint32_t hand, std::uint32_t turn) const;
  // A line without its line end. Requires index < lineCount(hand, turn).
  std::string_view line(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const;
  // The 1-based number in the file of that line (counted on demand: for messages).
  std::uint64_t lineNumber(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const;
  // Where that line starts in the text, cheap to keep; lineNumberAt turns it into a number.
  std::uint64_t lineStart(std::uint32_t hand, std::uint32_t turn, std::uint32_t index) const;
  std::uint64_t lineNumberAt(std::uint64_t start) const;
  std::uint64_t totalLines() const { return lineStarts_.size(); }

 private:
  struct Group {
    std::uint32_t turn;
    std::uint32_t firstLine;
    std::uint32_t lineCount;
  };
  struct Hand {
    std::uint32_t firstGroup;
    std::uint32_t groupEntries;
    std::uint32_t turnGroups;
  };
  class Storage;

  void index(const FindingSink& notice);
  const Group* findGroup(std::uint32_t hand, std::uint32_t turn) const;
  std::string_view lineAt(std::uint64_t start) const;

  std::unique_ptr<Storage> storage_;
  std::string_view text_;
  std::vector<std::uint64_t> lineStarts_;  // byte offsets of the filed lines, in replay order
  std::vector<Group> groups_;
  std::vector<Hand> hands_;
  std::vector<std::uint64_t> checkpoints_;  // byte offset of every 4096th line of the file
  // The group found last: the replay asks for the same group several times per line.
  mutable std::size_t lastGroup_ = 0;
};
