// The display override file: an XML property list naming one display by its
// vendor and product IDs, carrying its EDID and listing its scale-resolution
// elements. It is written into a private folder under /tmp whose layout
// mirrors the system overrides directory (a folder per vendor, a file per
// product), so that the installation can copy the vendor folder as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::override {

// Template for the run's private folder (mkdtemp, mode 0700).
inline constexpr const char* kPrivateFolderTemplate = "/tmp/crispen-XXXXXX";
inline constexpr const char* kVendorFolderPrefix = "DisplayVendorID-";
inline constexpr const char* kProductFilePrefix = "DisplayProductID-";

inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
inline constexpr const char* kDoctype =
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// The number of an ID text that is exactly one run of decimal digits whose
// value fits in 16 bits, as every display ID does; none for anything else
// (empty text, two displays' IDs on two lines, signs, blanks, 70000).
std::optional<std::uint32_t> displayId(std::string_view text);

// The chosen display's IDs, read once per press: the decimal texts the file
// carries and the numbers its folder and file are named by.
struct DisplayIds {
  std::string vendorText;
  std::string productText;
  std::uint32_t vendor = 0;
  std::uint32_t product = 0;
};

// Both texts read by displayId; none when either is unreadable.
std::optional<DisplayIds> displayIds(std::string_view vendorText, std::string_view productText);

// Why the two ID texts cannot name one display (the alert body), or none
// when both are readable.
std::optional<std::string> displayIdProblem(std::string_view vendorId, std::string_view productId);

// Lowercase base 16, no prefix, no leading zeros ("0" for zero).
std::string hexText(std::uint32_t value);

// "<folder>/DisplayVendorID-<vendor hex>".
std::string vendorFolderPath(std::string_view folder, std::uint32_t vendor);
// "<vendor folder>/DisplayProductID-<product hex>".
std::string productFilePath(std::string_view vendorFolder, std::uint32_t product);

// The file's text. The IDs are written as the decimal texts they were given;
// `edid` goes in exactly as handed over (the base64 tool's output, ending in
// a line feed); `elements` are the scale-resolution elements in list order.
std::string fileText(std::string_view productId, std::string_view vendorId, std::string_view edid,
                     const std::vector<std::string>& elements);

// The file for a display read on an Apple Silicon Mac. Those systems ignore
// a record that lacks the display's native size and have no use for an EDID,
// so it carries DisplayPixelDimensions in place of IODisplayEDID; otherwise
// it is laid out exactly like the file above.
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
