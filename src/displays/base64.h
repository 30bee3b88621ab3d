// Base64 as property lists write it inside <data>: the standard alphabet
// ("+" and "/"), "=" padding, and line breaks or indentation anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::displays {

// The bytes of `text`. ASCII white space is ignored wherever it stands; the
// padding may be left out. None when any other character is outside the
// alphabet, when anything but padding or white space follows the first "=",
// or when the digits end with a lone sixth of a byte group (one digit over a
// multiple of four), which no encoder writes.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

// `bytes` in base64 with "=" padding, on one line without a line feed.
std::string base64Encode(const std::vector<std::uint8_t>& bytes);

}  // namespace crispen::displays
