#include "override/override_file.h"

#include <vector>

#include "displays/base64.h"
#include "displays/discovery.h"
#include "exec/platform.h"
#include "override/override_texts.h"
#include "texts/say.h"

namespace crispen::override {

namespace {

constexpr const char* kDictIndent = "     ";

}  // namespace

std::optional<std::uint32_t> displayId(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<DisplayIds> displayIds(std::string_view vendorText, std::string_view productText) {
  const std::optional<std::uint32_t> vendor = displayId(vendorText);
  const std::optional<std::uint32_t> product = displayId(productText);
  if (!vendor || !product) return std::nullopt;
  return DisplayIds{std::string(vendorText), std::string(productText), *vendor, *product};
}

std::optional<std::string> displayIdProblem(std::string_view vendorId, std::string_view productId) {
  if (displayId(vendorId) && displayId(productId)) return std::nullopt;
  const auto severalLines = [](std::string_view t) {
    return t.find_first_of("\n\r") != std::string_view::npos;
  };
  if (severalLines(vendorId) || severalLines(productId)) {
    return std::string(say(kSeveralDisplaysBody));
  }
  return std::string(say(kUnreadableDisplayBody));
}

std::string hexText(std::uint32_t value) { return displays::idHex(value); }

std::string vendorFolderPath(std::string_view folder, std::uint32_t vendor) {
  return std::string(folder) + "/" + kVendorFolderPrefix + hexText(vendor);
}

std::string productFilePath(std::string_view vendorFolder, std::uint32_t product) {
  return std::string(vendorFolder) + "/" + kProductFilePrefix + hexText(product);
}

namespace {

// The display's dict as both variants lay it out: its IDs, one <data> entry
// (`dataKey`, with `dataLines` as they go between the tags) and the
// scale-resolution elements.
std::string displayFile(std::string_view productId, std::string_view vendorId,
                        std::string_view dataKey, std::string_view dataLines,
                        const std::vector<std::string>& elements) {
  const std::string in = kDictIndent;
  std::string t;
  t += kXmlDeclaration;
  t += kDoctype;
  t += "<plist version=\"1.0\">\n";
  t += "<dict>\n";
  t += in + "<key>DisplayProductID</key>\n";
  t += in + "<integer>" + std::string(productId) + "</integer>\n";
  t += in + "<key>DisplayVendorID</key>\n";
  t += in + "<integer>" + std::string(vendorId) + "</integer>\n";
  t += in + "<key>" + std::string(dataKey) + "</key>\n";
  t += in + "<data>\n";
  t += dataLines;
  t += in + "</data>\n";
  t += in + "<key>scale-resolutions</key>\n";
  t += in + "<array>\n";
  for (const std::string& e : elements) t += e;
  t += in + "</array>\n";
  t += "</dict>\n";
  t += "</plist>\n";
  return t;
}

}  // namespace

std::string fileText(std::string_view productId, std::string_view vendorId, std::string_view edid,
                     const std::vector<std::string>& elements) {
  return displayFile(productId, vendorId, "IODisplayEDID", edid, elements);
}

std::string pixelDimensionsBase64(std::uint32_t nativeWidth, std::uint32_t nativeHeight) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t v : {nativeWidth, nativeHeight}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((v >> shift) & 0xFFu);
  }
  return displays::base64Encode(bytes);
}

std::string appleSiliconFileText(std::string_view productId, std::string_view vendorId,
                                 std::uint32_t nativeWidth, std::uint32_t nativeHeight,
                                 const std::vector<std::string>& elements) {
  return displayFile(productId, vendorId, "DisplayPixelDimensions",
                     pixelDimensionsBase64(nativeWidth, nativeHeight) + "\n", elements);
}

}  // namespace crispen::override
