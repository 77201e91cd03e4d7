#pragma once
// The statistics as they are written: the aligned text table, JSON and TSV, for one
// set of logs and for two compared.

#include <string>
#include <vector>

#include "stats/figures.h"
#include "stats/sums.h"

namespace stats {

// Outputs, all UTF-8. JSON numbers are the shortest text that reads back to the double.
std::string number(double value);
// The text table's cells: the headings, then a row per seat, rates to 0.1 % and means to
// 0.01 with their intervals; and the line of the table's own figures.
std::vector<std::vector<std::string>> tableCells(const Sums& sums);
std::string tableLine(const Sums& sums);
std::string json(const Sums& sums);
std::string text(const Sums& sums);
std::string tsv(const Sums& sums);
std::string versusJson(const Sums& a, const Sums& b);
std::string versusText(const Sums& a, const Sums& b);
std::string versusTsv(const Sums& a, const Sums& b);

}  // namespace stats
