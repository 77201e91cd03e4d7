/*
 * Takes the word after --format, checks it against the caller's list and stores it; the error
 * message is built from that same list, so the two cannot disagree.
 */
#include "cli/format_option.h"

#include <algorithm>

#include "tiles/text.h"

std::string takeFormat(int argc, char** argv, int& i, std::optional<std::string>& format,
                       std::initializer_list<std::string_view> names) {
  if (format) return "--format given twice";
  // "a, b or c"
  std::string needs = "--format needs ";
  for (const std::string_view* name = names.begin(); name != names.end(); ++name) {
    if (name != names.begin()) needs += name + 1 == names.end() ? " or " : ", ";
    needs += *name;
  }
  if (i + 1 >= argc) return needs;
  const std::string_view value = argv[i + 1];
  if (std::find(names.begin(), names.end(), value) == names.end()) {
    return needs + ", not '" + text::printable(value) + "'";
  }
  format = std::string(value);
  // Only an accepted name moves i; after an error it still points at --format.
  ++i;
  return {};
}
