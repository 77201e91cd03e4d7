// Loads arbitrary bytes as a game log and drives the engine with an arbitrary sequence
// of steps, paints, hand and turn jumps, status queries and the status panel's texts.
//
// Input layout: byte 0 is the length n of the command string that follows; the rest is
// the log.

#include <cstddef>
#include <cstdint>
#include <string>

#include "texts/headless.h"
#include "texts/status_panel.h"
#include "draw/canvas.h"
#include "draw/cue_facts.h"
#include "draw/pictures.h"
#include "draw/recording_canvas.h"
#include "draw/table_view.h"
#include "replay/subject.h"
#include "tiles/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t commandCount = std::min<std::size_t>(data[0], size - 1);
  const std::uint8_t* commands = data + 1;
  std::string log(reinterpret_cast<const char*>(data + 1 + commandCount), size - 1 - commandCount);

  Subject subject("fuzz.csv", std::move(log), [](const std::string&) {});
  subject.setSummaryStream(text::nullStream());
  RecordingCanvas recorder;
  pictures::Catalogue standIns;
  pictures::fillWithStandIns(standIns);
  const auto paint = [&] { drawTable(subject, TableView::defaultCues(), cueFacts(subject), standIns); };

  for (std::size_t i = 0; i < commandCount; ++i) {
    const std::uint8_t c = commands[i];
    switch (c % 8) {
      case 0:
      case 1:
        subject.run();
        break;
      case 2:
        paint();
        break;
      case 3: {
        recorder.quads.clear();
        ScopedCanvas scope(recorder);
        beginFrame(recorder);
        paint();
        break;
      }
      case 4:
        subject.setRound(c >> 3);
        break;
      case 5:
        subject.setTurn(c >> 3);
        break;
      case 6:
        (void)statusTexts(subject);
        (void)subject.getCredit();
        (void)subject.getDealer();
        break;
      default:
        (void)stateBlock(subject);
        (void)labelsBlock(subject);
        break;
    }
  }
  return 0;
}
