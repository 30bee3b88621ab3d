// SHA-256 (FIPS 180-4): how the install record tells the file it installed
// from any other.
#pragma once

#include <string>
#include <string_view>

namespace crispen::override {

// Lowercase hexadecimal SHA-256 of `bytes` (64 characters).
std::string sha256Hex(std::string_view bytes);

}  // namespace crispen::override
