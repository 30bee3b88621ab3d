// SHA-256 for macsim's shasum, written apart from the program's own, so
// that a fault in one is not hidden by the same fault in the other.
#pragma once

#include <string>
#include <string_view>

namespace macsim {

// Lowercase hexadecimal SHA-256 of `bytes`.
std::string sha256Hex(std::string_view bytes);

}  // namespace macsim
