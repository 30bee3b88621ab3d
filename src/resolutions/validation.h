// Checks applied to what the user typed before the resolution list changes.
// Pure: they read their arguments only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::resolutions {

// The largest width or height a scale-resolution record can hold (its
// fields are 32 bits wide).
inline constexpr std::uint32_t kMaxDimension = 4294967295u;

// True exactly when every byte of `text` is one of the ASCII digits 0-9.
// Nothing is trimmed and nothing is bounded, so the empty text is true too;
// callers reject empty fields first.
bool checkNumber(std::string_view text);

// True when some entry of `list` equals `value` byte for byte (no trimming,
// no case folding, no numeric comparison).
bool checkScernList(const std::vector<std::string>& list, std::string_view value);

// True when the resolution `value` (width, "x", height) names the same mode
// as some entry of `list`: both sides equal as numbers, so "01920x001080"
// and "1920x1080" are one mode. A text that is not two runs of digits
// around one "x" matches only itself, byte for byte. The list is the one
// adding refuses duplicates of.
bool listsSameMode(const std::vector<std::string>& list, std::string_view value);

// True when `digits`, a non-empty run of ASCII digits, denotes a value from
// 1 to kMaxDimension: a side a mode can have and a record can hold. The
// value counts, not the length: leading zeros are free, so "00001920" fits,
// but no run of zeros does (a side of 0 is no mode). False for the empty
// text and for anything checkNumber refuses.
bool fitsDimension(std::string_view digits);

// The resolution text as stored in the list: width, "x", height, as typed.
std::string resolutionText(std::string_view width, std::string_view height);

}  // namespace crispen::resolutions
