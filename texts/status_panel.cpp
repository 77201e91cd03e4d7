#include "texts/status_panel.h"

#include <string_view>

#include "texts/big5.h"
#include "replay/subject.h"

namespace {

// Texts of the panel itself (window text, not Big5).
constexpr std::string_view kSeatPrefix = "p";
constexpr std::string_view kScoreSameLine = "   $: ";  // bottom and top labels
constexpr std::string_view kScoreNextLine = "\r\n$: ";  // right and left labels
constexpr std::string_view kLineBreak = "\r\n";         // between score and dealer mark
constexpr std::string_view kRemainPrefix = "\xE9\xA4\x98 ";  // 餘 and a space

// Keeps each label on one line of the block.
std::string escapeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

StatusTexts statusTexts(const Subject& subject) {
  StatusTexts texts;
  texts.labels[0] = decodeBig5(subject.getWind());

  const auto credits = subject.getCredit();
  const auto dealers = subject.getDealer();
  const auto& seats = subject.getSeat();
  for (std::size_t position = 0; position < 4; ++position) {
    // Score, line break and dealer mark are joined as bytes, then decoded together.
    std::string cellBytes = credits[position];
    cellBytes += kLineBreak;
    cellBytes += dealers[position];
    const bool sideLabel = position % 2 == 1;  // right and left stack the score under the seat
    std::string label(kSeatPrefix);
    label += std::to_string(seats[position]);
    label += sideLabel ? kScoreNextLine : kScoreSameLine;
    label += decodeBig5(cellBytes);
    texts.labels[1 + position] = std::move(label);
  }

  texts.labels[5] = std::string(kRemainPrefix) + std::to_string(subject.getRemainCount());
  texts.hand = std::uint64_t{subject.currRound} + 1;
  texts.turn = subject.currTurn;
  return texts;
}

std::string labelsBlock(const Subject& subject) {
  const StatusTexts texts = statusTexts(subject);
  std::string block;
  for (std::size_t i = 0; i < texts.labels.size(); ++i) {
    block += "label" + std::to_string(i + 1) + " " + escapeLineBreaks(texts.labels[i]) + "\n";
  }
  block += "hand " + std::to_string(texts.hand) + "\n";
  block += "turn " + std::to_string(texts.turn) + "\n";
  return block;
}
