#include "override/scale_resolution.h"

#include "displays/base64.h"

namespace crispen::override {

std::array<std::uint8_t, 16> scaleRecord(std::uint32_t width, std::uint32_t height) {
  std::array<std::uint8_t, 16> r{};
  for (int i = 0; i < 4; ++i) {
    r[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    r[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  r[11] = 0x01;
  r[13] = 0x20;
  return r;
}

std::string entryCore(std::uint32_t width, std::uint32_t height) {
  const std::array<std::uint8_t, 16> r = scaleRecord(width, height);
  std::string core = displays::base64Encode(std::vector<std::uint8_t>(r.begin(), r.begin() + 8));
  while (!core.empty() && core.back() == '=') core.pop_back();
  return core;
}

std::string element(std::string_view core) {
  std::string out;
  out.append(kElementIndent).append("<data>\n");
  out.append(kElementIndent).append(core).append(kEntryTail).append("\n");
  out.append(kElementIndent).append("</data>\n");
  return out;
}

std::string scaleResolutionData(std::uint32_t width, std::uint32_t height) {
  return element(entryCore(width, height));
}

std::string base64Line(const std::vector<std::uint8_t>& bytes) {
  return displays::base64Encode(bytes) + "\n";
}

}  // namespace crispen::override
