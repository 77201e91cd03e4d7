#pragma once
// What the marks of the rules audit and of the review need of the window: the window
// that owns them and their entries (their keys work on it, and they add their entries
// to its menus after the entries named there), the hand list they mark, the status bar
// they speak in, the jump to a line, and whether the window keeps settings.

#include <cstdint>
#include <functional>

class HandList;
class RecordStatus;
class QWidget;

struct MarksHost {
  QWidget& window;
  HandList& handList;
  RecordStatus& status;
  // Goes to the step that reads `line`; false, with a notice, when it is in no hand.
  std::function<bool(std::uint64_t line)> goToLine;
  bool usesSettings = false;
};
