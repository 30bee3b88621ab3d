#include "override/apple_silicon_file.h"

#include <array>

namespace crispen::override {

namespace {

constexpr const char* kDictIndent = "     ";
constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr const char* kDoctype =
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

std::string base64(const unsigned char* bytes, std::size_t size) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < size; i += 3) {
    const std::size_t left = size - i;
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (left > 2) group |= bytes[i + 2];
    out += alphabet[(group >> 18) & 63u];
    out += alphabet[(group >> 12) & 63u];
    out += left > 1 ? alphabet[(group >> 6) & 63u] : '=';
    out += left > 2 ? alphabet[group & 63u] : '=';
  }
  return out;
}

void putBigEndian(std::uint32_t value, unsigned char* at) {
  at[0] = static_cast<unsigned char>(value >> 24);
  at[1] = static_cast<unsigned char>(value >> 16);
  at[2] = static_cast<unsigned char>(value >> 8);
  at[3] = static_cast<unsigned char>(value);
}

}  // namespace

std::string pixelDimensionsBase64(std::uint32_t nativeWidth, std::uint32_t nativeHeight) {
  std::array<unsigned char, 8> bytes{};
  putBigEndian(nativeWidth, bytes.data());
  putBigEndian(nativeHeight, bytes.data() + 4);
  return base64(bytes.data(), bytes.size());
}

std::string appleSiliconFileText(std::string_view productId, std::string_view vendorId,
                                 std::uint32_t nativeWidth, std::uint32_t nativeHeight,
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
  t += in + "<key>DisplayPixelDimensions</key>\n";
  t += in + "<data>\n";
  t += pixelDimensionsBase64(nativeWidth, nativeHeight) + "\n";
  t += in + "</data>\n";
  t += in + "<key>scale-resolutions</key>\n";
  t += in + "<array>\n";
  for (const std::string& e : elements) t += e;
  t += in + "</array>\n";
  t += "</dict>\n";
  t += "</plist>\n";
  return t;
}

}  // namespace crispen::override
