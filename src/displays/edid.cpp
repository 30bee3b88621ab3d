#include "displays/edid.h"

#include <array>

namespace crispen::displays {
namespace {

constexpr std::size_t kBlockSize = 128;
constexpr std::size_t kMaxBlocks = 256;
constexpr std::array<std::size_t, 4> kDescriptorOffsets = {54, 72, 90, 108};
constexpr std::size_t kDescriptorSize = 18;
constexpr std::array<std::uint8_t, 8> kHeader = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint16_t> edidVendorId(const Bytes& edid) {
  if (edid.size() < 10) return std::nullopt;
  return static_cast<std::uint16_t>(edid[8] << 8 | edid[9]);
}

std::optional<std::uint16_t> edidProductId(const Bytes& edid) {
  if (edid.size() < 12) return std::nullopt;
  return static_cast<std::uint16_t>(edid[11] << 8 | edid[10]);
}

std::optional<std::string> manufacturerCode(std::uint32_t vendorId) {
  if (vendorId > 0x7fff) return std::nullopt;
  std::string code;
  for (int shift : {10, 5, 0}) {
    const std::uint32_t letter = (vendorId >> shift) & 0x1f;
    if (letter < 1 || letter > 26) return std::nullopt;
    code.push_back(static_cast<char>('A' + letter - 1));
  }
  return code;
}

std::optional<std::uint16_t> vendorIdFromCode(std::string_view code) {
  if (code.size() != 3) return std::nullopt;
  std::uint16_t id = 0;
  for (char c : code) {
    if (c < 'A' || c > 'Z') return std::nullopt;
    id = static_cast<std::uint16_t>(id << 5 | (c - 'A' + 1));
  }
  return id;
}

std::optional<std::string> edidDescriptorText(const Bytes& edid, std::uint8_t tag) {
  for (std::size_t offset : kDescriptorOffsets) {
    if (edid.size() < offset + kDescriptorSize) break;
    if (edid[offset] != 0 || edid[offset + 1] != 0 || edid[offset + 3] != tag) continue;
    std::string text;
    for (std::size_t i = offset + 5; i < offset + kDescriptorSize; ++i) {
      const std::uint8_t byte = edid[i];
      if (byte == '\n' || byte == 0) break;
      text.push_back(byte >= 0x20 && byte < 0x7f ? static_cast<char>(byte) : '?');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return std::nullopt;
    return text;
  }
  return std::nullopt;
}

std::optional<std::string> edidMonitorName(const Bytes& edid) {
  return edidDescriptorText(edid, 0xfc);
}

std::optional<std::string> edidSerialText(const Bytes& edid) {
  return edidDescriptorText(edid, 0xff);
}

std::optional<Size> edidNativeSize(const Bytes& edid) {
  if (edid.size() < 72) return std::nullopt;
  if (edid[54] == 0 && edid[55] == 0) return std::nullopt;
  const auto pixels = [&edid](std::size_t low, std::size_t highNibble) {
    return static_cast<std::uint32_t>(edid[low] + (edid[highNibble] >> 4) * 256);
  };
  const Size size{pixels(56, 58), pixels(59, 61)};
  if (size.width == 0 || size.height == 0) return std::nullopt;
  return size;
}

EdidCheck checkEdid(const Bytes& edid) {
  EdidCheck check;
  if (edid.empty() || edid.size() % kBlockSize != 0 || edid.size() > kMaxBlocks * kBlockSize) {
    return check;
  }
  for (std::size_t i = 0; i < kHeader.size(); ++i) {
    if (edid[i] != kHeader[i]) return check;
  }
  check.damaged = false;
  for (std::size_t block = 0; block < edid.size() / kBlockSize; ++block) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < kBlockSize; ++i) sum += edid[block * kBlockSize + i];
    if (sum % 256 != 0) check.badChecksumBlocks.push_back(static_cast<int>(block));
  }
  return check;
}

std::string bytesToHex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0f]);
  }
  return hex;
}

std::optional<Bytes> hexToBytes(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  Bytes bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigit(hex[i]);
    const int low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

}  // namespace crispen::displays
