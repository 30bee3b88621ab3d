#include "resolutions/validation.h"

#include <algorithm>

namespace crispen::resolutions {

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool checkNumber(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

bool checkScernList(const std::vector<std::string>& list, std::string_view value) {
  return std::any_of(list.begin(), list.end(),
                     [value](const std::string& entry) { return entry == value; });
}

bool fitsDimension(std::string_view digits) {
  if (digits.empty() || !checkNumber(digits)) return false;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return true;  // all zeros
  const std::string_view significant = digits.substr(first);
  // Equal-length digit runs without leading zeros compare like their values.
  constexpr std::string_view kMax = "4294967295";
  if (significant.size() != kMax.size()) return significant.size() < kMax.size();
  return significant <= kMax;
}

std::string resolutionText(std::string_view width, std::string_view height) {
  std::string r;
  r.reserve(width.size() + 1 + height.size());
  r.append(width).append("x").append(height);
  return r;
}

}  // namespace crispen::resolutions
