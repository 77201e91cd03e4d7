// The window's plain-C++ pieces: Big5 decoding and the status panel's texts.

#include <gtest/gtest.h>

#include "tests/fixture_logs.h"

#include <sstream>
#include <string>

#include "texts/big5.h"
#include "texts/status_panel.h"
#include "replay/subject.h"

namespace {

// These tests pin down two text functions: decodeBig5, which turns a log's Big5 bytes into UTF-8,
// and the status panel's texts, taken from a Subject replayed a set number of steps. The decoding
// cases are a table run through one parameterised test. The panel tests share a fixture that
// replays a two-hand log from memory, and read the state either as the StatusTexts struct or as
// the printed block of labelsBlock.
struct DecodeCase {
  const char* name;
  std::string big5;
  std::string utf8;
};
// A failing case prints its name, not its bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodeBig5 : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBig5, GivesTheExpectedUtf8) {
  EXPECT_EQ(decodeBig5(GetParam().big5), GetParam().utf8);
}

// U+FFFD in UTF-8, expected once for each fault in the input.
const std::string kReplacement = "\xEF\xBF\xBD";

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// In the invalid pair, 0x20 cannot be a second byte, so AA alone becomes a replacement and the
// space survives. The literal "a\xFF" "b" is split because a hex escape would otherwise take in
// the b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeBig5,
    testing::Values(
        DecodeCase{"Empty", "", ""},
        DecodeCase{"Ascii", "p0   $: -10\r\n", "p0   $: -10\r\n"},
        DecodeCase{"WindText", "\xAA\x46\xAD\xB7\xAA\x46", "東風東"},
        DecodeCase{"DealerMarks", "\xB2\xF8 \xB2\xF8x2", "莊 莊x2"},
        DecodeCase{"InvalidByteBecomesOneReplacement", "a\xFF" "b", "a" + kReplacement + "b"},
        DecodeCase{"InvalidPairKeepsItsSecondByte", "\xAA\x20x", kReplacement + " x"},
        DecodeCase{"TruncatedTrailingLeadByte", "\xAD\xB7\xAA", "風" + kReplacement},
        DecodeCase{"OnlyALeadByte", "\xAA", kReplacement},
        DecodeCase{"DecodingGoesOnAfterAFault", "\xFF\xFF\xAA\x46", kReplacement + kReplacement + "東"},
        // Longer than the conversion buffer, so the output is drained several times.
        DecodeCase{"LongText", repeat("\xAA\x46", 300), repeat("東", 300)}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

const std::string& kTwoHands = kDealerMarksLog;

class StatusPanel : public testing::Test {
 protected:
  StatusPanel() : subject("two-hands.csv", kTwoHands) { subject.setSummaryStream(summary); }
  // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, so the
  // calling test carries on.
  void steps(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(subject.run());
  }
  // Declared before subject, so it is destroyed after the subject that writes to it.
  std::ostringstream summary;
  Subject subject;
};

TEST_F(StatusPanel, InitialStateBlockShowsWhatUpdateWouldWrite) {
  EXPECT_EQ(labelsBlock(subject),
            "label1 \n"
            "label2 p0   $: 0\\r\\n莊\n"
            "label3 p0\\r\\n$: 0\\r\\n\n"
            "label4 p0   $: 0\\r\\n\n"
            "label5 p0\\r\\n$: 0\\r\\n\n"
            "label6 餘 64\n"
            "hand 1\n"
            "turn 0\n");
}

TEST_F(StatusPanel, NegativeScoreAndDealerRunFollowTablePositions) {
  steps(3);  // set-up with the draw, the discard, the score record
  const StatusTexts texts = statusTexts(subject);
  EXPECT_EQ(texts.labels[0], "東風東");
  // labels[1] is the block's label2. Positions are rotated here: p2 comes first, and p1, the
  // dealer, last.
  EXPECT_EQ(texts.labels[1], "p2   $: 0\r\n");
  EXPECT_EQ(texts.labels[2], "p3\r\n$: 0\r\n");
  EXPECT_EQ(texts.labels[3], "p0   $: 10\r\n");
  EXPECT_EQ(texts.labels[4], "p1\r\n$: -10\r\n莊x2");
  // One draw from the initial 64.
  EXPECT_EQ(texts.labels[5], "餘 63");
  EXPECT_EQ(texts.hand, 1u);
  EXPECT_EQ(texts.turn, 1u);
}

TEST_F(StatusPanel, DealerWithoutRunIsMarkedPlainly) {
  steps(4);  // into the second hand
  const StatusTexts texts = statusTexts(subject);
  EXPECT_EQ(texts.labels[0], "南風南");
  EXPECT_EQ(texts.labels[1], "p0   $: 10\r\n莊");
  EXPECT_EQ(texts.labels[4], "p3\r\n$: 0\r\n");
  EXPECT_EQ(texts.hand, 2u);
  EXPECT_EQ(texts.turn, 1u);
}

TEST_F(StatusPanel, BlockEscapesLineBreaksAndCountsHandsFromOne) {
  steps(4);
  // The texts hold real CR LF pairs; the block spells them as backslash sequences, keeping each
  // label on one line.
  EXPECT_EQ(labelsBlock(subject),
            "label1 南風南\n"
            "label2 p0   $: 10\\r\\n莊\n"
            "label3 p1\\r\\n$: -10\\r\\n\n"
            "label4 p2   $: 0\\r\\n\n"
            "label5 p3\\r\\n$: 0\\r\\n\n"
            "label6 餘 63\n"
            "hand 2\n"
            "turn 1\n");
}

TEST_F(StatusPanel, UsedUpLogGivesHandOneAboveTheLastAndTurnZero) {
  steps(6);
  // The seventh call finds nothing left to replay, yet the labels still show the second hand's
  // seats, with p3 now at -5.
  ASSERT_FALSE(subject.run());
  const StatusTexts texts = statusTexts(subject);
  EXPECT_EQ(texts.hand, 3u);
  EXPECT_EQ(texts.turn, 0u);
  EXPECT_EQ(texts.labels[1], "p0   $: 10\r\n莊");
  EXPECT_EQ(texts.labels[4], "p3\r\n$: -5\r\n");
}

}  // namespace
