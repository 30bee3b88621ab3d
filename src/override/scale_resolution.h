// Scale-resolution entries: one 16-byte record per target resolution, in
// base64 in a three-line <data> element of the override file's
// scale-resolutions array. The record is the width and the height of the
// backing size, each 32-bit big-endian, then 00 00 00 01 00 20 00 00, the
// pair that marks a HiDPI mode.
//
// The bytes are made here, not by a host pipeline: the text is exactly
// what `printf '%08x %08x' W H | xxd -r -p | base64` gives on a Mac (the
// base64 of the first eight bytes without its "=", then a fixed tail that
// continues the bit stream with the last eight), but no tool can fail and
// leave a corrupt record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::override {

// Continues the base64 bit stream of the eight leading bytes once their "="
// is removed.
inline constexpr const char* kEntryTail = "AAAABACAAAA==";
inline constexpr const char* kElementIndent = "         ";

// The 16-byte record.
std::array<std::uint8_t, 16> scaleRecord(std::uint32_t width, std::uint32_t height);

// The base64 of the record's first eight bytes without its "=": eleven
// characters ("AAAHgAAABDg" for 1920x1080).
std::string entryCore(std::uint32_t width, std::uint32_t height);

// The element: "<data>", the core with the tail, "</data>", each line
// indented by nine spaces and ended by a line feed.
std::string element(std::string_view core);

// The element of one resolution: element(entryCore(width, height)).
std::string scaleResolutionData(std::uint32_t width, std::uint32_t height);

// What the Mac's `base64` writes for `bytes`: one unbroken line and a line
// feed (the override file's EDID); empty bytes give the line feed alone.
std::string base64Line(const std::vector<std::uint8_t>& bytes);

}  // namespace crispen::override
