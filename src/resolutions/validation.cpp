#include "resolutions/validation.h"

#include <algorithm>
#include <optional>

namespace crispen::resolutions {

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of a side without its leading zeros ("0" stays "0"); runs of
// digits are equal as numbers exactly when these are equal as texts.
std::string_view significant(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

struct Sides {
  std::string_view width;
  std::string_view height;
};

std::optional<Sides> sidesOf(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::string_view w = text.substr(0, x);
  const std::string_view h = text.substr(x + 1);
  if (w.empty() || h.empty() || !checkNumber(w) || !checkNumber(h)) return std::nullopt;
  return Sides{significant(w), significant(h)};
}

}  // namespace

bool checkNumber(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

bool checkScernList(const std::vector<std::string>& list, std::string_view value) {
  return std::any_of(list.begin(), list.end(),
                     [value](const std::string& entry) { return entry == value; });
}

bool listsSameMode(const std::vector<std::string>& list, std::string_view value) {
  const std::optional<Sides> wanted = sidesOf(value);
  if (!wanted) return checkScernList(list, value);
  return std::any_of(list.begin(), list.end(), [&](const std::string& entry) {
    const std::optional<Sides> sides = sidesOf(entry);
    return sides ? sides->width == wanted->width && sides->height == wanted->height
                 : entry == value;
  });
}

bool fitsDimension(std::string_view digits) {
  if (digits.empty() || !checkNumber(digits)) return false;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return false;  // zero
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
