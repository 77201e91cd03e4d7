/*
 * Tells a raw line's kind from its commas and one keyword, and words the problems of records
 * already split. isTurnLine rests on filedWithSetUp, so no line counts as both kinds; the problem
 * builders only return text, which the caller reports.
 */
#include "replay/line_kind.h"

#include "tiles/words.h"

namespace line_kind {

bool filedWithSetUp(std::string_view line, std::size_t commas) {
  return commas == kHeaderFields - 1 && text::contains(line, words::kWind);
}

bool filedWithSetUp(std::string_view line) {
  // Five fields are four commas; counting stops past them.
  std::size_t commas = 0;
  // The count may reach five, one past a header's four, so a longer line can't pass for one: nine
  // commas stop at 5 and fail the test for 4.
  for (std::size_t at = line.find(','); at != std::string_view::npos && commas < kHeaderFields;
       at = line.find(',', at + 1)) {
    ++commas;
  }
  return filedWithSetUp(line, commas);
}

bool isTurnLine(std::string_view line) {
  return !line.empty() && line[0] >= '0' && line[0] <= '9' && !filedWithSetUp(line);
}

std::vector<std::string> headerProblems(const text::Fields& header) {
  std::vector<std::string> problems;
  if (header.size() < kHeaderFields) {
    problems.push_back("hand header has " + std::to_string(header.size()) + " fields, 5 needed");
  }
  const char* const names[] = {"dealer seat", "dealer run count", "East seat"};
  for (std::size_t i = 2; i < kHeaderFields && i < header.size(); ++i) {
    // Runs only over fields that are there, so a header of four fields gets the size message and
    // checks of fields 2 and 3 alone.
    if (!text::parseDecimal(header[i])) {
      problems.push_back(std::string("hand header's ") + names[i - 2] + " \"" + std::string(header[i]) +
                         "\" is not a number");
    }
  }
  return problems;
}

std::string seatSizeProblem(const text::Fields& record) {
  if (record.size() >= kSeatFields) return {};
  return "seat line has " + std::to_string(record.size()) + " fields, 10 needed; missing fields read as empty";
}

std::string shortActionProblem(const text::Fields& record) {
  return "action record has " + std::to_string(record.size()) + " fields, 10 needed; skipped";
}

}  // namespace line_kind
