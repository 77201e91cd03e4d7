#pragma once
// What kind of line a record of the log is: a hand's header, a seat line, an action, a
// tai or score record, or the line that ends a drawn hand; and the size and number
// problems of a header, a seat line and an action record, as --check words them.
//
// The loader, the replay, the results model, the audit and the cues all ask here. The
// readings of a header stay apart on purpose: the file scan files a raw line of exactly
// five fields holding 風 anywhere with its hand's set-up (`filedWithSetUp`), whatever its
// field 0 says, and a hand seats the table only after such a line; the results model
// takes a header of exactly five fields with 風 in field 1 (`isHandHeader`); a replay
// that meets any record of two or more fields with 風 in field 1 sets a hand up on it
// (`opensHand`).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tiles/text.h"
#include "tiles/words.h"

namespace line_kind {

inline constexpr std::size_t kHeaderFields = 5;
inline constexpr std::size_t kSeatFields = 10;
inline constexpr std::size_t kActionFields = 10;

// A raw line (without its line end) of exactly five fields that holds 風 anywhere: the
// file scan files it with its hand's set-up, not under a turn number. The second form is
// for a caller that has counted the line's commas already (any count above four will do).
bool filedWithSetUp(std::string_view line);
bool filedWithSetUp(std::string_view line, std::size_t commas);
// A line the file scan files under the turn number that begins it: field 0 starts with
// a digit and the line is not filed with the set-up.
bool isTurnLine(std::string_view line);

// (The questions the replay asks of every record are answered in line.)

// Two or more fields, 風 in field 1: a replay sets up a hand on it.
inline bool opensHand(const text::Fields& record) {
  return record.size() >= 2 && text::contains(record[1], words::kWind);
}
// Exactly five fields, 風 in field 1: a header as the results model reads one (and as the
// loader names the hand that a log's end cuts off).
inline bool isHandHeader(const text::Fields& record) {
  return record.size() == kHeaderFields && text::contains(record[1], words::kWind);
}
// Field 0 is 流局: the line that ends a drawn hand.
inline bool endsHand(const text::Fields& record) { return record.field(0) == words::kDrawnHand; }
// Field 0 is 台, or score: a tai or score record's word, whatever its size.
inline bool namesTai(const text::Fields& record) { return record.field(0) == words::kTai; }
inline bool namesScore(const text::Fields& record) { return record.field(0) == words::kScore; }

// What a record read where an action may come is, in the order the replay decides it:
// fewer than three fields says nothing; a ready word (聽 in field 2) comes before a tai
// or score record's word in field 0; anything else is an action record.
enum class Record { kShort, kReady, kTai, kScore, kAction };
inline Record recordKind(const text::Fields& record) {
  if (record.size() < 3) return Record::kShort;
  if (record[2] == words::kReady) return Record::kReady;
  if (namesTai(record)) return Record::kTai;
  if (namesScore(record)) return Record::kScore;
  return Record::kAction;
}

// "hand header has N fields, 5 needed", then each of the dealer seat, the dealer run
// count and the East seat that is there and not a number; none for a header in order.
std::vector<std::string> headerProblems(const text::Fields& header);
// "seat line has N fields, 10 needed; ..."; empty when the line has them.
std::string seatSizeProblem(const text::Fields& record);
// "action record has N fields, 10 needed; skipped"; empty when the record has them.
// (shortActionProblem words it for a record known to be short.)
std::string shortActionProblem(const text::Fields& record);
inline std::string actionSizeProblem(const text::Fields& record) {
  return record.size() >= kActionFields ? std::string() : shortActionProblem(record);
}

}  // namespace line_kind
