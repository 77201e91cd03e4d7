#include "python/no_hand.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>

#include "tiles/text.h"

namespace pymodule {

namespace {

// The findings of --check as it sorts them (by line, those of one line in the order they
// came), of which only the first that names a line and the first of all are kept.
class FirstFindings {
 public:
  explicit FirstFindings(std::string shownPath) : shownPath_(std::move(shownPath)) {}
  void add(std::uint64_t line, const std::string& text) {
    keep(first_, line, text);
    if (names(text)) keep(firstNamed_, line, text);
  }
  void loaderFinding(const GameLog::Finding& f) {
    add(f.line, shownPath_ + ":" + std::to_string(f.line) + ": " + text::printable(f.message));
  }
  std::string text() const {
    if (firstNamed_) return firstNamed_->text;
    if (first_) return first_->text;
    return shownPath_ + ": no problems found";
  }
  const std::string& shownPath() const { return shownPath_; }

 private:
  struct Kept {
    std::uint64_t line;
    std::string text;
  };
  static void keep(std::optional<Kept>& kept, std::uint64_t line, const std::string& text) {
    if (!kept || line < kept->line) kept = Kept{line, text};
  }
  // "FILE:LINE: ...", as the program tells a finding that names a line.
  bool names(const std::string& text) const {
    const std::size_t at = shownPath_.size() + 1;
    return text.rfind(shownPath_ + ":", 0) == 0 && text.size() > at &&
           std::isdigit(static_cast<unsigned char>(text[at])) != 0;
  }

  std::string shownPath_;
  std::optional<Kept> first_;
  std::optional<Kept> firstNamed_;
};

}  // namespace

std::string noHandRefusal(const Source& source, const std::string& nothing) {
  FirstFindings findings(text::printable(source.name));
  // The loader's findings, the lines the log format itself drops included, then a replay
  // to the end with the tile codes checked, as --check reads a log.
  std::ostream summaries(nullptr);  // without a buffer: writes nothing
  Subject* replay = nullptr;
  const Subject::MessageSink messages = [&](const std::string& message) {
    if (replay) findings.add(replay->lastLineNumber(), message);
  };
  std::optional<Subject> subject;
  if (source.bytes) {
    GameLog log;
    log.load(*source.bytes, [&](const GameLog::Finding& f) { findings.loaderFinding(f); }, source.name);
    subject.emplace(source.name, *source.bytes, messages);
  } else {
    subject.emplace(source.name, messages, [&](const GameLog::Finding& f) { findings.loaderFinding(f); });
  }
  replay = &*subject;
  if (subject->loadStatus() == GameLog::LoadResult::Status::kLoaded) {
    subject->setCheckTileCodes(true);
    subject->setSummaryStream(summaries);
    while (subject->run()) {
    }
    if (subject->roundCount == 0) {
      findings.add(0, findings.shownPath() + ": the log holds no complete hand; nothing to replay");
    }
  }
  return findings.shownPath() + " holds no hand: there " + nothing + " (--check: " + findings.text() + ")";
}

}  // namespace pymodule
