#include "displays/current_modes.h"

#include <nlohmann/json.hpp>
#include <string>

namespace crispen::displays {
namespace {

using Json = nlohmann::json;

const std::string* textAt(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Leading decimal digits at `*at` as a number no larger than `max`.
std::optional<std::uint32_t> digits(std::string_view s, std::size_t* at, std::uint32_t max) {
  std::uint64_t v = 0;
  const std::size_t start = *at;
  while (*at < s.size() && s[*at] >= '0' && s[*at] <= '9') {
    v = v * 10 + static_cast<std::uint64_t>(s[*at] - '0');
    if (v > max) return std::nullopt;
    ++*at;
  }
  if (*at == start) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

bool skip(std::string_view s, std::size_t* at, std::string_view word) {
  if (s.substr(*at, word.size()) != word) return false;
  *at += word.size();
  return true;
}

void skipBlanks(std::string_view s, std::size_t* at) {
  while (*at < s.size() && s[*at] == ' ') ++*at;
}

constexpr std::uint32_t kMaxSide = 65535;

// "W x H" at the start of `s`; `*at` is left after it.
std::optional<Size> size(std::string_view s, std::size_t* at) {
  const auto w = digits(s, at, kMaxSide);
  if (!w || !skip(s, at, " x ")) return std::nullopt;
  const auto h = digits(s, at, kMaxSide);
  if (!h || *w == 0 || *h == 0) return std::nullopt;
  return Size{*w, *h};
}

// "3840 x 2160", nothing after it.
std::optional<Size> pixels(std::string_view s) {
  std::size_t at = 0;
  const auto sz = size(s, &at);
  if (!sz || at != s.size()) return std::nullopt;
  return sz;
}

// "1920 x 1080 @ 60.00Hz", or without the refresh part; "Hz" may follow a
// space.
bool resolution(std::string_view s, Size* looks, std::optional<double>* hz) {
  std::size_t at = 0;
  const auto sz = size(s, &at);
  if (!sz) return false;
  *looks = *sz;
  hz->reset();
  if (at == s.size()) return true;
  if (!skip(s, &at, " @ ")) return false;
  const auto whole = digits(s, &at, 100000);
  if (!whole) return false;
  double v = *whole;
  if (skip(s, &at, ".")) {
    double scale = 0.1;
    const std::size_t start = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
      v += scale * (s[at] - '0');
      scale /= 10;
      ++at;
    }
    if (at == start) return false;
  }
  skipBlanks(s, &at);
  if (!skip(s, &at, "Hz") || at != s.size()) return false;
  *hz = v;
  return true;
}

// Lowercase or uppercase hex, an optional 0x, at most eight digits.
std::optional<std::uint32_t> hexId(std::string_view s) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  if (s.empty() || s.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  return v;
}

std::optional<CurrentMode> record(const Json& d) {
  if (!d.is_object()) return std::nullopt;
  const std::string* name = textAt(d, "_name");
  const std::string* vendor = textAt(d, "_spdisplays_display-vendor-id");
  const std::string* product = textAt(d, "_spdisplays_display-product-id");
  const std::string* backing = textAt(d, "_spdisplays_pixels");
  const std::string* looks = textAt(d, "_spdisplays_resolution");
  if (!name || !vendor || !product || !backing || !looks) return std::nullopt;
  CurrentMode m;
  m.name = *name;
  const auto v = hexId(*vendor), p = hexId(*product);
  const auto b = pixels(*backing);
  if (!v || !p || !b || !resolution(*looks, &m.looksLike, &m.refreshHz)) return std::nullopt;
  m.vendorId = *v;
  m.productId = *p;
  m.backing = *b;
  const std::string* main = textAt(d, "spdisplays_main");
  m.mainDisplay = main && *main == "spdisplays_yes";
  return m;
}

}  // namespace

std::vector<CurrentMode> currentModes(std::string_view json) {
  std::vector<CurrentMode> out;
  const Json root = Json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) return out;
  const auto gpus = root.find("SPDisplaysDataType");
  if (gpus == root.end() || !gpus->is_array()) return out;
  for (const Json& gpu : *gpus) {
    if (!gpu.is_object()) continue;
    const auto displays = gpu.find("spdisplays_ndrvs");
    if (displays == gpu.end() || !displays->is_array()) continue;
    for (const Json& d : *displays) {
      if (auto m = record(d)) out.push_back(std::move(*m));
    }
  }
  return out;
}

bool hidpiInUse(const CurrentMode& mode) {
  return mode.backing.width == 2 * mode.looksLike.width &&
         mode.backing.height == 2 * mode.looksLike.height;
}

}  // namespace crispen::displays
