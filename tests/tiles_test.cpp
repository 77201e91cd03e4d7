/*
 * Calls the text splitting and parsing helpers, the two-byte tile code lookup and the picture
 * catalogue directly with literal inputs, so it needs no display, OpenGL context or file. Split
 * results are copied into plain strings, which lets a whole result be compared at once. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "draw/pictures.h"
#include "tiles/text.h"
#include "tiles/tile.h"
#include "tiles/tiles.h"

namespace {

std::vector<std::string> all(const text::Fields& f) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < f.size(); ++i) out.emplace_back(f[i]);
  return out;
}

TEST(Text, SplitAllKeepsEveryFieldIncludingEmptyOnes) {
  using V = std::vector<std::string>;
  // Empty text is one empty field, not none: n separators give n + 1 fields, so the three commas
  // of "a,,b," give four, the last one empty.
  EXPECT_EQ(all(text::splitAll("", ',')), V{""});
  EXPECT_EQ(all(text::splitAll(",", ',')), (V{"", ""}));
  EXPECT_EQ(all(text::splitAll("a,,b,", ',')), (V{"a", "", "b", ""}));
  EXPECT_EQ(all(text::splitAll(" a , b", ',')), (V{" a ", " b"}));
  // More fields than are held inline.
  std::string many(40, ',');
  const text::Fields f = text::splitAll(many, ',');
  EXPECT_EQ(f.size(), 41u);
  EXPECT_EQ(f.field(40), "");
  EXPECT_EQ(f.field(99), "");
}

TEST(Text, SplitAllCountsEveryFieldButKeepsOnlyTheFirstOnes) {
  const std::string line = "a," + std::string(100000, ',') + "z";
  const text::Fields fields = text::splitAll(line, ',');
  // One comma after "a" and 100000 more make 100001 separators, so 100002 fields. The last, at
  // index 100001, is "z" in the line: it is counted though its text is not kept.
  EXPECT_EQ(fields.size(), 100002u);
  EXPECT_EQ(fields[0], "a");
  EXPECT_EQ(fields[text::Fields::kMaxStored], "");
  EXPECT_EQ(fields.field(100001), "");  // past the kept fields: read as empty
  const text::Fields copy = fields;     // copies only what was filled
  EXPECT_EQ(copy.size(), fields.size());
  EXPECT_EQ(copy[0], "a");
}

TEST(Text, PrintableWritesControlBytesAsEscapesAndCutsLongText) {
  // SIZE_MAX means no cut. With a maximum of 8 the dots count too: five letters and three dots.
  // The string with the zero byte gives its length, as a plain literal would end there.
  const struct {
    std::string in;
    std::size_t max;
    std::string out;
  } cases[] = {
      {"plain", SIZE_MAX, "plain"},
      {"a\rb\nc\td", SIZE_MAX, "a\\rb\\nc\\td"},
      {std::string("\0\x1B\x7F", 3), SIZE_MAX, "\\x00\\x1B\\x7F"},
      {"\xAD\xB7", SIZE_MAX, "\xAD\xB7"},  // Big5 bytes stay
      {"abcdefghij", 8, "abcde..."},
  };
  for (const auto& c : cases) EXPECT_EQ(text::printable(c.in, c.max), c.out) << c.in;
}

TEST(Text, SplitWordsTreatsRunsOfSpacesAsOne) {
  using V = std::vector<std::string>;
  EXPECT_EQ(all(text::splitWords("")), V{});
  EXPECT_EQ(all(text::splitWords("   ")), V{});
  EXPECT_EQ(all(text::splitWords(" 0A  1B 2C ")), (V{"0A", "1B", "2C"}));
  // Only the space byte separates: a tab is part of a word.
  EXPECT_EQ(all(text::splitWords("0A\t1B")), V{"0A\t1B"});
}

TEST(Text, ParseDecimalReadsLikeTheStandardConversion) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // Reading stops at the first character that is no digit, so "7x" is 7; no digits, or a value
  // outside 32 bits, gives nothing. The lowest value is written as a subtraction because
  // 2147483648 does not fit an int.
  const Case cases[] = {
      {"12", 12},          {"  -7", -7},       {"+3", 3},           {"03", 3},
      {"7x", 7},           {"", std::nullopt}, {"x7", std::nullopt}, {"-", std::nullopt},
      {" ", std::nullopt}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text::parseDecimal(c.text), c.value) << '"' << c.text << '"';
}

// The code table is read at every tile of every record: each two-byte text names the
// catalogue entry it spells, and nothing else names one (bytes above 0x7F included).
TEST(Tiles, EveryTwoByteTextNamesTheKindItSpellsOrNone) {
  // All 65536 pairs are checked against a plain search of kCodes. The view carries its length
  // because the two bytes have no terminator and may be zero.
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
      const std::string_view code(bytes, 2);
      int expected = -1;
      for (std::size_t i = 0; i < tiles::kTileCount; ++i) {
        if (tiles::kCodes[i] == code) expected = static_cast<int>(i);
      }
      ASSERT_EQ(tiles::codeIndex(code), expected) << first << " " << second;
      ASSERT_EQ(tiles::Tile::fromCode(code), expected < 0 ? tiles::Tile::unknown() : tiles::Tile::ofKind(static_cast<std::size_t>(expected)))
          << first << " " << second;
    }
  }
}

TEST(Tiles, PictureNamesAreTheCodesThenTheWords) {
  const auto& names = pictures::names();
  ASSERT_EQ(names.size(), 52u);
  EXPECT_EQ(names[0], "0A");
  EXPECT_EQ(names[41], "7F");
  EXPECT_EQ(names[42], "chow");
  EXPECT_EQ(names[51], "north");
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 52u);
}

TEST(Tiles, CatalogueAddsUnknownNamesWithIdZero) {
  pictures::Catalogue c;
  c.set("0A", 7);
  EXPECT_EQ(c.lookup("0A"), 7u);
  EXPECT_EQ(c.find("9Z"), 0u);
  EXPECT_EQ(c.size(), 1u);  // find does not add
  EXPECT_EQ(c.lookup("9Z"), 0u);
  EXPECT_EQ(c.size(), 2u);  // lookup does
  c.set("9Z", 3);
  EXPECT_EQ(c.lookup("9Z"), 3u);
  // Endless distinct junk names stop being kept at the bound.
  for (std::size_t i = 0; i < pictures::Catalogue::kMaxNames + 10; ++i) c.lookup("junk" + std::to_string(i));
  // The bound holds exactly although more names were offered. A name turned away still reads as 0,
  // and entries made earlier keep their ids.
  EXPECT_EQ(c.size(), pictures::Catalogue::kMaxNames);
  EXPECT_EQ(c.lookup("more junk"), 0u);
  EXPECT_EQ(c.lookup("0A"), 7u);
}

}  // namespace
