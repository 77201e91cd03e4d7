#pragma once
// Big5 (code page 950) to UTF-8, for the texts the window shows. The engine keeps all
// log text as Big5 bytes; only the status panel decodes it.

#include <string>
#include <string_view>

// Decodes Big5 bytes to UTF-8. Never fails: a byte that starts no valid character, and
// a lead byte cut off at the end, each become U+FFFD and decoding goes on after it.
std::string decodeBig5(std::string_view bytes);
