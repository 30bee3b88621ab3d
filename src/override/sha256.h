// SHA-256 (FIPS 180-4): how the install record tells the file it installed
// from any other.
#pragma once

#include <string>
#include <string_view>

namespace crispen::override {

// Lowercase hexadecimal SHA-256 of `bytes` (64 characters).
std::string sha256Hex(std::string_view bytes);

// True when two hexadecimal digests are the same regardless of ASCII case;
// an empty one matches nothing.
bool sameSha256(std::string_view a, std::string_view b);

}  // namespace crispen::override
