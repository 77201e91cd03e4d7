/*
 * Writes the sums as an aligned text table, as JSON and as TSV, for one set of logs or for two
 * compared. The outputs of one set all walk the list that figures() builds for a seat, so headings
 * and values come in one order; the outputs of two sets walk comparedFigures() in the same way.
 * Numbers for JSON and TSV go through number(), which keeps full precision, while the text tables
 * round through fixed(). An undefined value becomes null in JSON, an empty field in TSV and a dash
 * in the text tables.
 */
#include "stats/output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace stats {

namespace {

std::string optionalNumber(const std::optional<double>& value) { return value ? number(*value) : "null"; }

// The variance is left out: it serves compareMeans, not the reader of the output.
std::string estimateJson(const Estimate& e) {
  return "{\"value\":" + optionalNumber(e.value) + ",\"low\":" + optionalNumber(e.low) +
         ",\"high\":" + optionalNumber(e.high) + ",\"n\":" + std::to_string(e.n) + "}";
}

std::string differenceJson(const Difference& d) {
  return "{\"a\":" + optionalNumber(d.a) + ",\"b\":" + optionalNumber(d.b) + ",\"difference\":" +
         optionalNumber(d.difference) + ",\"low\":" + optionalNumber(d.low) + ",\"high\":" + optionalNumber(d.high) +
         ",\"p\":" + optionalNumber(d.p) + "}";
}

// Fixed decimals, for the text table.
std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string out = buffer;
  // A small negative value such as -0.04 prints as "-0.0" at one decimal; the sign is dropped so
  // that a rounded zero reads as zero. The three spellings cover the one to three decimals asked
  // for here, so another precision needs its own.
  if (out == "-0.0" || out == "-0.00" || out == "-0.000") out.erase(0, 1);
  return out;
}

std::string rateText(const Estimate& e) {
  if (!e.value) return "-";
  std::string out = fixed(*e.value * 100, 1) + " %";
  if (e.low && e.high) out += " (" + fixed(*e.low * 100, 1) + "\u2013" + fixed(*e.high * 100, 1) + ")";
  return out;
}

// A mean of one value has no bounds and is shown without the brackets.
std::string meanText(const Estimate& e) {
  if (!e.value) return "-";
  std::string out = fixed(*e.value, 2);
  if (e.low && e.high) out += " (" + fixed(*e.low, 2) + "\u2013" + fixed(*e.high, 2) + ")";
  return out;
}

// The display width of UTF-8 text: one column per code point (the table holds no wide
// characters).
std::size_t width(std::string_view text) {
  std::size_t columns = 0;
  // Bytes of the form 10xxxxxx continue a code point and are not counted, so the en dash of an
  // interval, three bytes long, takes one column. Counting bytes would push the columns out of
  // line.
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

// An aligned table: the first columns to the left, the others to the right, two spaces
// between columns, no trailing blanks.
std::string aligned(const std::vector<std::vector<std::string>>& rows, std::size_t leftColumns = 1) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length; the widths grow to the longest row, and a shorter row just ends
    // early.
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], width(row[c]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // The subtraction is unsigned but cannot wrap, because the first pass made each width the
      // largest of its column.
      const std::string pad(widths[c] - width(row[c]), ' ');
      if (c > 0) line += "  ";
      line += c < leftColumns ? row[c] + pad : pad + row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// An absent value still takes its place between two tabs, so the fields after it stay under their
// headings.
std::string tsvOptional(const std::optional<double>& value) { return value ? number(*value) : ""; }

// One named figure of a seat for every output: a count, a rate or a mean.
struct Figure {
  std::string_view name;   // JSON and TSV
  std::string_view title;  // the text table's heading
  // Says which of the three members below carries the figure; the other two keep their defaults. A
  // new kind needs a case in seatJson, in tableCells and in both switches of tsv.
  enum Kind { kCount, kRate, kMean, kPlacements } kind;
  std::uint64_t count = 0;
  Estimate estimate;
  std::array<std::uint64_t, 4> placements{};
};

// The order here is the order of the JSON fields, the table columns and the TSV columns, so moving
// or adding an entry changes all three outputs.
std::vector<Figure> figures(const SeatFigures& f) {
  return {
      {"hands", "hands", Figure::kCount, f.hands, {}, {}},
      {"wins", "wins", Figure::kCount, f.wins, {}, {}},
      {"self_drawn", "self-drawn", Figure::kCount, f.selfDrawn, {}, {}},
      {"win_rate", "win rate", Figure::kRate, 0, f.winRate, {}},
      {"self_drawn_rate", "self-drawn rate", Figure::kRate, 0, f.selfDrawnRate, {}},
      {"deal_ins", "deal-ins", Figure::kCount, f.dealIns, {}, {}},
      {"deal_in_rate", "deal-in rate", Figure::kRate, 0, f.dealInRate, {}},
      {"ready", "ready", Figure::kCount, f.ready, {}, {}},
      {"ready_rate", "ready rate", Figure::kRate, 0, f.readyRate, {}},
      {"tai_per_win", "tai per win", Figure::kMean, 0, f.taiPerWin, {}},
      {"score_per_hand", "score per hand", Figure::kMean, 0, f.scorePerHand, {}},
      {"dealer_hands", "dealer hands", Figure::kCount, f.dealerHands, {}, {}},
      {"dealer_repeats", "dealer repeats", Figure::kCount, f.dealerRepeats, {}, {}},
      {"games", "games", Figure::kCount, f.games, {}, {}},
      {"placements", "placements", Figure::kPlacements, 0, {}, f.placements},
      {"average_placement", "average placement", Figure::kMean, 0, f.averagePlacement, {}},
      {"first_rate", "first rate", Figure::kRate, 0, f.firstRate, {}},
  };
}

std::string seatJson(const Sums& sums, std::size_t seat) {
  std::string out = "{\"seat\":" + std::to_string(seat);
  for (const Figure& figure : figures(seatFigures(sums, seat))) {
    // Names go in without escaping, which holds as long as they are plain literals like those in
    // figures().
    out += ",\"" + std::string(figure.name) + "\":";
    switch (figure.kind) {
      case Figure::kCount:
        out += std::to_string(figure.count);
        break;
      case Figure::kRate:
      case Figure::kMean:
        out += estimateJson(figure.estimate);
        break;
      case Figure::kPlacements:
        out += "[";
        for (std::size_t r = 0; r < 4; ++r) {
          if (r) out += ',';
          out += std::to_string(figure.placements[r]);
        }
        out += "]";
        break;
    }
  }
  return out + "}";
}

}  // namespace

std::string number(double value) {
  // JSON has no spelling for an infinity or NaN.
  if (!std::isfinite(value)) return "null";
  // Minus zero compares equal to 0, so this drops its sign; to_chars would write "-0".
  if (value == 0) value = 0.0;
  char buffer[64];
  // Without a precision to_chars gives the shortest text that reads back to the same double, with
  // a point whatever the locale. That text is far shorter than the buffer, so the error code is
  // not looked at. No terminating zero is written, hence the string is made from the two ends.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Ends without a newline so that versusJson can set the whole object inside its own.
std::string json(const Sums& sums) {
  std::string out = "{\"files\":" + std::to_string(sums.files) + ",\"games\":" + std::to_string(sums.games) +
                    ",\"hands\":" + std::to_string(sums.hands) + ",\"drawn\":" + std::to_string(sums.drawn) +
                    ",\"drawn_rate\":" + estimateJson(rate(sums.drawn, sums.hands)) + ",\"seats\":[";
  for (std::size_t s = 0; s < 4; ++s) {
    out += s ? ",\n" : "\n";
    out += seatJson(sums, s);
  }
  return out + "\n]}";
}

std::string tableLine(const Sums& sums) {
  return "files " + std::to_string(sums.files) + "  games " + std::to_string(sums.games) + "  hands " +
         std::to_string(sums.hands) + "  drawn " + std::to_string(sums.drawn) + "  drawn rate " +
         rateText(rate(sums.drawn, sums.hands));
}

std::string text(const Sums& sums) { return tableLine(sums) + "\n" + aligned(tableCells(sums)); }

std::vector<std::vector<std::string>> tableCells(const Sums& sums) {
  std::vector<std::vector<std::string>> rows(1, {"seat"});
  // Seat 0 is used for its titles alone; they do not depend on the seat or its numbers.
  const std::vector<Figure> titles = figures(seatFigures(sums, 0));
  for (const Figure& figure : titles) {
    // The placements are one figure but four columns. The headings here and the cells in the row
    // loop must both add four, or all later columns shift.
    if (figure.kind == Figure::kPlacements) {
      for (const char* place : {"1st", "2nd", "3rd", "4th"}) rows[0].emplace_back(place);
    } else {
      rows[0].emplace_back(figure.title);
    }
  }
  for (std::size_t s = 0; s < 4; ++s) {
    std::string seat(1, 'p');
    seat += std::to_string(s);
    std::vector<std::string> row = {seat};
    for (const Figure& figure : figures(seatFigures(sums, s))) {
      switch (figure.kind) {
        case Figure::kCount:
          row.push_back(std::to_string(figure.count));
          break;
        case Figure::kRate:
          row.push_back(rateText(figure.estimate));
          break;
        case Figure::kMean:
          row.push_back(meanText(figure.estimate));
          break;
        case Figure::kPlacements:
          for (const std::uint64_t c : figure.placements) row.push_back(std::to_string(c));
          break;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// A tab, then the field. Fields are appended one by one: GCC 12 at -O3 takes "literal" +
// std::string for an overlapping copy (a false -Wrestrict).
void tabbed(std::string& line, std::string_view field, std::string_view suffix = {}) {
  line += '\t';
  line += field;
  line += suffix;
}

std::string tsv(const Sums& sums) {
  std::string header = "seat";
  // Adds the headings of one figure. It must give as many columns as the row loop below gives
  // fields: one for a count, four for a rate or mean, four for the placements.
  const auto columnsOf = [](const Figure& figure, std::string& line) {
    const std::string_view name = figure.name;
    switch (figure.kind) {
      case Figure::kCount:
        tabbed(line, name);
        break;
      case Figure::kRate:
      case Figure::kMean:
        tabbed(line, name);
        tabbed(line, name, "_low");
        tabbed(line, name, "_high");
        tabbed(line, name, "_n");
        break;
      case Figure::kPlacements:
        line += "\tplacement_1\tplacement_2\tplacement_3\tplacement_4";
        break;
    }
  };
  for (const Figure& figure : figures(seatFigures(sums, 0))) columnsOf(figure, header);
  header += "\tfiles\tdrawn\tdrawn_rate\tdrawn_rate_low\tdrawn_rate_high\tdrawn_rate_n\n";
  const Estimate drawn = rate(sums.drawn, sums.hands);
  // The figures of the whole set belong to no seat, so they are built once, line end included, and
  // repeated at the end of each seat's row. Their order is that of the last part of the header.
  std::string table;
  tabbed(table, std::to_string(sums.files));
  tabbed(table, std::to_string(sums.drawn));
  tabbed(table, tsvOptional(drawn.value));
  tabbed(table, tsvOptional(drawn.low));
  tabbed(table, tsvOptional(drawn.high));
  tabbed(table, std::to_string(drawn.n), "\n");
  std::string out = header;
  for (std::size_t s = 0; s < 4; ++s) {
    out += 'p';
    out += std::to_string(s);
    for (const Figure& figure : figures(seatFigures(sums, s))) {
      switch (figure.kind) {
        case Figure::kCount:
          tabbed(out, std::to_string(figure.count));
          break;
        case Figure::kRate:
        case Figure::kMean:
          tabbed(out, tsvOptional(figure.estimate.value));
          tabbed(out, tsvOptional(figure.estimate.low));
          tabbed(out, tsvOptional(figure.estimate.high));
          tabbed(out, std::to_string(figure.estimate.n));
          break;
        case Figure::kPlacements:
          for (const std::uint64_t c : figure.placements) {
            out += '\t';
            out += std::to_string(c);
          }
          break;
      }
    }
    out += table;
  }
  return out;
}

std::string versusJson(const Sums& a, const Sums& b) {
  std::string out = "{\"a\":" + json(a) + ",\n\"b\":" + json(b) + ",\n\"versus\":[";
  for (std::size_t s = 0; s < 4; ++s) {
    // One operand has to be a std::string, since a literal cannot be added to the pointer that the
    // conditional gives.
    out += (s ? ",\n" : "\n") + std::string("{\"seat\":") + std::to_string(s);
    for (const Compared& figure : comparedFigures()) {
      out += ",\"" + std::string(figure.name) + "\":" + differenceJson(figure.compare(a, b, s));
    }
    out += "}";
  }
  return out + "\n]}";
}

std::string versusText(const Sums& a, const Sums& b) {
  std::vector<std::vector<std::string>> rows = {{"seat", "figure", "A", "B", "A \u2212 B", "p"}};
  for (std::size_t s = 0; s < 4; ++s) {
    for (const Compared& figure : comparedFigures()) {
      const Difference d = figure.compare(a, b, s);
      const bool isRate = figure.isRate;
      // Rates are scaled to per cent, so a difference of two rates appears in percentage points:
      // 0.30 against 0.20 shows "10.0 %".
      const auto shown = [&](const std::optional<double>& v) {
        return !v ? std::string("-") : isRate ? fixed(*v * 100, 1) + " %" : fixed(*v, 2);
      };
      std::string difference = shown(d.difference);
      // The interval is missing when the standard error is 0 or a mean has too few values; the
      // difference then stands alone.
      if (d.low && d.high) {
        difference += " (";
        difference += isRate ? fixed(*d.low * 100, 1) : fixed(*d.low, 2);
        difference += "\u2013";
        difference += isRate ? fixed(*d.high * 100, 1) : fixed(*d.high, 2);
        difference += ")";
      }
      // At three decimals a p of 0.0004 would read "0.000", as if it were exactly zero.
      const std::string p = !d.p ? "-" : *d.p < 0.001 ? "<0.001" : fixed(*d.p, 3);
      std::string seat(1, 'p');
      seat += std::to_string(s);
      rows.push_back({seat, std::string(figure.title), shown(d.a), shown(d.b), difference, p});
    }
  }
  // Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an
  // overlapping copy (a false -Wrestrict).
  std::string out = "A\n";
  out += text(a);
  out += "\nB\n";
  out += text(b);
  out += '\n';
  // Seat and figure are both words, so two columns go to the left and the numbers line up on the
  // right.
  out += aligned(rows, 2);
  return out;
}

// One row per seat and figure, unlike tsv with its row per seat. Rates stay fractions at full
// precision here, not per cent.
std::string versusTsv(const Sums& a, const Sums& b) {
  std::string out = "seat\tfigure\ta\tb\tdifference\tlow\thigh\tp\n";
  for (std::size_t s = 0; s < 4; ++s) {
    for (const Compared& figure : comparedFigures()) {
      const Difference d = figure.compare(a, b, s);
      out += 'p';
      out += std::to_string(s) + "\t" + std::string(figure.name) + "\t" + tsvOptional(d.a) + "\t" +
             tsvOptional(d.b) + "\t" + tsvOptional(d.difference) + "\t" + tsvOptional(d.low) + "\t" +
             tsvOptional(d.high) + "\t" + tsvOptional(d.p) + "\n";
    }
  }
  return out;
}

}  // namespace stats
