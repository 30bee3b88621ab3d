// The displays the Mac has, read from the I/O registry as `ioreg -a` prints
// it, one record per display, and the order the picker shows them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "displays/edid.h"

namespace crispen::displays {

// Where each fact lives differs between the two kinds of Mac.
enum class MacKind { intel, appleSilicon };

// Commands whose output the readers below take.
inline constexpr const char* kIntelDisplaysCommand = "ioreg -a -r -d 1 -c IODisplay";
inline constexpr const char* kAppleSiliconDisplaysCommand =
    "ioreg -a -r -d 1 -c IOMobileFramebuffer";

struct Display {
  // The IDs the override is named after (Intel: DisplayVendorID and
  // DisplayProductID; Apple Silicon: LegacyManufacturerID and ProductID).
  std::uint32_t vendorId = 0;
  std::uint32_t productId = 0;
  // Three letters, e.g. "DEL"; empty when none can be told.
  std::string manufacturer;
  // What the user knows the display by; never empty.
  std::string name;
  std::optional<Size> native;
  // The raw EDID where the registry has one (Intel), else empty.
  Bytes edid;
  bool builtIn = false;
  MacKind kind = MacKind::intel;
  // What tells this unit from another of the same model; empty when the
  // registry says nothing.
  std::string serial;
  // What the chip can draw for this display (Apple Silicon only; none on an
  // Intel Mac and wherever the registry does not say): the widest HiDPI
  // backing size in pixels and, where given, the most pixels in all.
  std::optional<std::uint32_t> maxBackingWidth;
  std::optional<std::uint64_t> maxBackingPixels;
  // The display's highest refresh rate in hertz, where the registry says.
  std::optional<std::uint32_t> maxRefreshHz;
};

// The displays of `ioreg -a -r -d 1 -c IODisplay` on an Intel Mac, in
// registry order: each dict of the top-level array (or the root dict) with
// integer DisplayVendorID and DisplayProductID from 0 to 0xFFFF. A dict
// missing either, or with one of another type or out of range, is passed
// over. The EDID is IODisplayEDID's data (empty when missing or not data);
// the name its monitor name, else the fallback below; the native size its
// first detailed timing; built in when IOObjectClass is
// AppleBacklightDisplay; the serial the EDID's serial text, else a nonzero
// DisplaySerialNumber in decimal. Empty for text that does not read.
std::vector<Display> intelDisplays(std::string_view ioregAXml);

// The displays of `ioreg -a -r -d 1 -c IOMobileFramebuffer` on an Apple
// Silicon Mac, in registry order: each framebuffer dict with a
// DisplayAttributes dict holding a ProductAttributes dict. The vendor ID is
// LegacyManufacturerID (0 to 0xFFFF), else the number ManufacturerID's
// three letters encode; the product ID is ProductID (0 to 0xFFFF); without
// either the framebuffer is passed over. The manufacturer is ManufacturerID
// when it is three letters A-Z, else the vendor ID's code; the name a
// non-blank ProductName, else the fallback below; the native size
// NativeFormatHorizontalPixels by NativeFormatVerticalPixels when both are
// positive; built in when the framebuffer carries BacklightMatching or
// BLNitsCap; the serial a non-blank AlphanumericSerialNumber, else a
// nonzero SerialNumber in decimal. No EDID. The chip's limit comes from the
// framebuffer's IOMFBMaxSrcPixels dict: the widest backing size is its
// MaxSrcRectWidth, else the first value of its MaxSrcRectWidthForPipe array
// (the pipe an ordinary external display is driven by); the most pixels its
// MaxSrcRectTotal. The refresh rate is DisplayAttributes'
// MaximumRefreshRate. Each of these three is a positive integer that fits
// its field, or none: a missing, zero, negative or wrong-typed value is not
// known, never guessed. Empty for text that does not read.
std::vector<Display> appleSiliconDisplays(std::string_view ioregAXml);

// Lowercase base 16, no prefix, no leading zeros ("0" for zero): how IDs
// are written in override names and the picker.
std::string idHex(std::uint32_t value);

// The name of a display that has no better one: the manufacturer code (or,
// when there is none, the vendor ID in lowercase hex), a space, and the
// product ID in lowercase hex, e.g. "DEL 4073".
std::string fallbackName(std::uint32_t vendorId, std::uint32_t productId);

// Indices into `displays` in the order the picker lists them: externals in
// registry order, then built-in panels in registry order.
std::vector<std::size_t> pickerOrder(const std::vector<Display>& displays);

// The index into `displays` of the one chosen at start-up: the first
// external, else the first display; none when there are no displays.
std::optional<std::size_t> startupChoice(const std::vector<Display>& displays);

}  // namespace crispen::displays
