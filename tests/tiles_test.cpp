#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tiles/text.h"
#include "tiles/tiles.h"

namespace {

std::vector<std::string> all(const text::Fields& f) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < f.size(); ++i) out.emplace_back(f[i]);
  return out;
}

TEST(Text, SplitAllKeepsEveryFieldIncludingEmptyOnes) {
  using V = std::vector<std::string>;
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
  const Case cases[] = {
      {"12", 12},          {"  -7", -7},       {"+3", 3},           {"03", 3},
      {"7x", 7},           {"", std::nullopt}, {"x7", std::nullopt}, {"-", std::nullopt},
      {" ", std::nullopt}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text::parseDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(Tiles, PictureNamesAreTheCodesThenTheWords) {
  const auto& names = tiles::pictureNames();
  ASSERT_EQ(names.size(), 52u);
  EXPECT_EQ(names[0], "0A");
  EXPECT_EQ(names[41], "7F");
  EXPECT_EQ(names[42], "chow");
  EXPECT_EQ(names[51], "north");
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 52u);
}

TEST(Tiles, CatalogueAddsUnknownNamesWithIdZero) {
  tiles::PictureCatalogue c;
  c.set("0A", 7);
  EXPECT_EQ(c.lookup("0A"), 7u);
  EXPECT_EQ(c.find("9Z"), 0u);
  EXPECT_EQ(c.size(), 1u);  // find does not add
  EXPECT_EQ(c.lookup("9Z"), 0u);
  EXPECT_EQ(c.size(), 2u);  // lookup does
  c.set("9Z", 3);
  EXPECT_EQ(c.lookup("9Z"), 3u);
}

}  // namespace
