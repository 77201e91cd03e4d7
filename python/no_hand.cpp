#include "python/no_hand.h"

#include "audit/check_findings.h"
#include "tiles/text.h"

namespace pymodule {

std::string noHandRefusal(const Source& source, const std::string& nothing) {
  // The log read again as --check reads it, for the finding that says what it lacks.
  const std::string first =
      audit::firstFinding(audit::checkReport(source.name, source.bytes.get()), source.name);
  return text::printable(source.name) + " holds no hand: there " + nothing +
         (first.empty() ? std::string() : " (--check: " + first + ")");
}

}  // namespace pymodule
