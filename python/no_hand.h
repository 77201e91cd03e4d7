#pragma once
// A file that holds no hand (a text, a table of other data, an empty file) has no results
// and no statistics: the module raises LogError with the words the program says it in.

#include <string>

#include "python/log_core.h"

namespace pymodule {

// The program's refusal without its own name, `nothing` saying what there is not:
// "FILE holds no hand: there are no results to list (--check: FILE:1: ...)", with the
// first finding --check lists that names a line (else its first line). The log is read
// again, as --check reads it.
std::string noHandRefusal(const Source& source, const std::string& nothing);

}  // namespace pymodule
