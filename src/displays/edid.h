// Reading a display's EDID (Extended Display Identification Data): the IDs
// the override is named after, the manufacturer code, the monitor name and
// the native size; the check run before an EDID goes into an override; and
// the hex text the program keeps EDIDs in. Everything takes the raw bytes
// and reads only the bytes that are there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::displays {

using Bytes = std::vector<std::uint8_t>;

// A width and height in pixels; the display model and the resolution checks
// share it.
struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size& a, const Size& b) {
    return a.width == b.width && a.height == b.height;
  }
  friend bool operator!=(const Size& a, const Size& b) { return !(a == b); }
};

// Bytes 8-9, big-endian: the number macOS shows as DisplayVendorID. None
// when the EDID is shorter than 10 bytes.
std::optional<std::uint16_t> edidVendorId(const Bytes& edid);
// Bytes 10-11, little-endian: DisplayProductID. None below 12 bytes.
std::optional<std::uint16_t> edidProductId(const Bytes& edid);

// The three letters a vendor ID holds (bits 14-10, 9-5, 4-0; 1 is "A"),
// e.g. 0x10ac -> "DEL". None when the number does not fit in 15 bits or a
// letter falls outside A-Z (0 or 27-31).
std::optional<std::string> manufacturerCode(std::uint32_t vendorId);
// The reverse: "DEL" -> 0x10ac. None unless `code` is exactly three
// letters A-Z (upper case, as the registry and EDIDs write them).
std::optional<std::uint16_t> vendorIdFromCode(std::string_view code);

// The text of the base block's display descriptor with the given tag (0xFC
// monitor name, 0xFF serial number) among the four at bytes 54, 72, 90 and
// 108 that the EDID is long enough to hold. A descriptor counts when its
// bytes 0-1 are zero; its text is bytes 5-17, cut at the first line feed
// (or NUL, which no real text holds), trailing spaces removed, leading ones
// kept. Bytes outside printable ASCII become "?", so the text is always
// valid UTF-8. None when there is no such descriptor or its text is empty.
std::optional<std::string> edidDescriptorText(const Bytes& edid, std::uint8_t tag);
std::optional<std::string> edidMonitorName(const Bytes& edid);
std::optional<std::string> edidSerialText(const Bytes& edid);

// The active size of the first detailed timing (bytes 54-71): horizontal
// byte 56 + (high nibble of byte 58) * 256, vertical byte 59 + (high nibble
// of byte 61) * 256. None when the EDID is shorter than 72 bytes, the slot
// holds a display descriptor (pixel clock, bytes 54-55, zero) or either
// side comes out zero.
std::optional<Size> edidNativeSize(const Bytes& edid);

struct EdidCheck {
  // Not something to install: the length is not a whole number of 128-byte
  // blocks from 1 to 256 blocks, or the 8-byte header is not
  // 00 FF FF FF FF FF FF 00.
  bool damaged = true;
  // For an undamaged EDID, the 0-based blocks whose 128 bytes do not add up
  // to a multiple of 256, in order. A warning: displays in the field ship
  // with such blocks and the override still works.
  std::vector<int> badChecksumBlocks;
};
EdidCheck checkEdid(const Bytes& edid);

// Two lowercase hex digits a byte, nothing between them.
std::string bytesToHex(const Bytes& bytes);
// The bytes of such a text; upper-case digits are read too. None for an odd
// length or any character that is not a hex digit (white space included).
std::optional<Bytes> hexToBytes(std::string_view hex);

}  // namespace crispen::displays
