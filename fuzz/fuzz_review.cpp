// Reviews arbitrary bytes as a game log: every decision of every hand, written as
// --review writes it, and the efficiency command at every step of the replay.

#include <cstddef>
#include <cstdint>
#include <string>

#include "texts/headless.h"
#include "cli/review_command.h"
#include "replay/game_log.h"
#include "replay/subject.h"
#include "review/at_position.h"
#include "review/decisions.h"
#include "tiles/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  GameLog log;
  if (!log.load(bytes)) return 0;
  review::Reviewer reviewer;
  std::size_t written = 0;
  for (std::uint32_t h = 0; h < log.handCount(); ++h) {
    reviewer.reviewHand(log, h, [&](const review::Decision& d) {
      written += reviewJson(d).size();
      if (d.scored() && d.loss != review::Loss::kNone) written += lossLine("fuzz.csv", d).size();
    });
  }
  Subject subject("fuzz.csv", bytes, [](const std::string&) {});
  subject.setSummaryStream(text::nullStream());
  for (int steps = 0; steps < 200 && subject.run(); ++steps) written += efficiencyLines(subject).size();
  return written == SIZE_MAX ? 1 : 0;
}
