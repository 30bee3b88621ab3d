// The override file for a display read on an Apple Silicon Mac. Those
// systems ignore a record that lacks the display's native size and have no
// use for an EDID, so the file carries DisplayPixelDimensions in place of
// IODisplayEDID; otherwise it is laid out exactly like the Intel file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::override {

// Eight bytes, the native width then the native height, each 32-bit
// big-endian, in base64 (twelve characters, one line, no line feed).
std::string pixelDimensionsBase64(std::uint32_t nativeWidth, std::uint32_t nativeHeight);

// The file's text: XML declaration, DOCTYPE, then in a five-space indented
// dict DisplayProductID and DisplayVendorID (the decimal texts as given),
// DisplayPixelDimensions as a three-line <data> element (its base64 on a
// line of its own, unindented, as the Intel file carries its EDID) and
// scale-resolutions holding `elements` in list order, each already a
// complete element text.
std::string appleSiliconFileText(std::string_view productId, std::string_view vendorId,
                                 std::uint32_t nativeWidth, std::uint32_t nativeHeight,
                                 const std::vector<std::string>& elements);

}  // namespace crispen::override
