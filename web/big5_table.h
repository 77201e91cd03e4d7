#pragma once
// Big5 (code page 950) to UTF-8 from a table made from iconv at build time: what
// decodeBig5 (texts/big5.h) gives, byte for byte, without iconv.

#include <string>
#include <string_view>

namespace web {
std::string decodeCp950Table(std::string_view bytes);
}
