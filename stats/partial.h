#pragma once
// Partial sums as text: versioned JSON that another run (on another machine, say)
// reads back and adds, so that a merge writes what one run over all the logs writes.

#include <string>
#include <string_view>

#include "stats/sums.h"

namespace stats {

// The sums themselves, versioned JSON that readPartial takes back.
std::string partial(const Sums& sums);
// Adds the sums of a partial, or of several written one after another, to `sums`; false,
// with what is wrong, when the text is not that (nothing is then added).
bool readPartial(std::string_view text, Sums& sums, std::string& problem);

}  // namespace stats
