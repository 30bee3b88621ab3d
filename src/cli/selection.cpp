#include "cli/selection.h"

#include <cstdint>
#include <optional>
#include <string>

namespace crispen::cli {
namespace {

bool allOf(std::string_view text, std::string_view chars) {
  return !text.empty() && text.find_first_not_of(chars) == std::string_view::npos;
}

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";

// A hex ID of at most 16 bits' value (leading zeros free).
std::optional<std::uint32_t> hexId(std::string_view text) {
  if (!allOf(text, kHexDigits)) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    value = value * 16 + digit;
    if (value > 0xFFFF) return std::nullopt;
  }
  return value;
}

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::vector<std::size_t> matchingDisplays(const std::vector<displays::Display>& displays,
                                          std::string_view selector) {
  std::vector<std::size_t> out;
  if (allOf(selector, kDigits)) {
    // Digits beyond any list's length are simply out of range.
    if (selector.size() > 9) return out;
    const std::size_t n = std::stoul(std::string(selector));
    if (n >= 1 && n <= displays.size()) out.push_back(n - 1);
    return out;
  }
  const std::size_t colon = selector.find(':');
  if (colon != std::string_view::npos) {
    const auto vendor = hexId(selector.substr(0, colon));
    const auto product = hexId(selector.substr(colon + 1));
    if (vendor && product) {
      for (std::size_t i = 0; i < displays.size(); ++i) {
        if (displays[i].vendorId == *vendor && displays[i].productId == *product) {
          out.push_back(i);
        }
      }
      return out;
    }
  }
  const std::string needle = folded(selector);
  for (std::size_t i = 0; i < displays.size(); ++i) {
    if (folded(displays[i].name).find(needle) != std::string::npos) out.push_back(i);
  }
  return out;
}

}  // namespace crispen::cli
