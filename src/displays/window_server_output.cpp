#include "displays/window_server_output.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace crispen::displays {
namespace {

using nlohmann::json;

// The unsigned integer at `key`, no larger than `max`; none when missing,
// of another type, negative or too large.
std::optional<std::uint64_t> unsignedAt(const json& o, const char* key, std::uint64_t max) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const std::uint64_t v = it->get<std::uint64_t>();
    return v <= max ? std::optional<std::uint64_t>(v) : std::nullopt;
  }
  const std::int64_t v = it->get<std::int64_t>();
  if (v < 0 || static_cast<std::uint64_t>(v) > max) return std::nullopt;
  return static_cast<std::uint64_t>(v);
}

std::optional<bool> boolAt(const json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

WindowServer::Listing failure(const std::string& what) {
  WindowServer::Listing l;
  l.error = ModeError{ModeError::Kind::failed, "windowserver list: " + what};
  return l;
}

// The mode `o`, or none with `why` set.
std::optional<DisplayMode> modeOf(const json& o, std::string& why) {
  if (!o.is_object()) {
    why = "a mode is not an object";
    return std::nullopt;
  }
  DisplayMode m;
  const auto id = unsignedAt(o, "id", kMax64);
  const auto w = unsignedAt(o, "width", kMax32);
  const auto h = unsignedAt(o, "height", kMax32);
  const auto pw = unsignedAt(o, "pixelWidth", kMax32);
  const auto ph = unsignedAt(o, "pixelHeight", kMax32);
  const auto native = boolAt(o, "native");
  const auto refresh = o.find("refresh");
  if (!id || !w || !h || !pw || !ph || !native || refresh == o.end() || !refresh->is_number()) {
    why = "a mode lacks id, width, height, pixelWidth, pixelHeight, refresh or native";
    return std::nullopt;
  }
  const double hz = refresh->get<double>();
  if (!(hz >= 0) || *w == 0 || *h == 0 || *pw == 0 || *ph == 0) {
    why = "mode " + std::to_string(*id) + " has no size or a negative refresh rate";
    return std::nullopt;
  }
  m.id = *id;
  m.width = static_cast<std::uint32_t>(*w);
  m.height = static_cast<std::uint32_t>(*h);
  m.pixelWidth = static_cast<std::uint32_t>(*pw);
  m.pixelHeight = static_cast<std::uint32_t>(*ph);
  m.refreshHz = hz;
  m.native = *native;
  return m;
}

std::optional<OnlineDisplay> displayOf(const json& o, std::string& why) {
  if (!o.is_object()) {
    why = "a display is not an object";
    return std::nullopt;
  }
  const auto id = unsignedAt(o, "id", kMax64);
  const auto vendor = unsignedAt(o, "vendor", kMax32);
  const auto product = unsignedAt(o, "product", kMax32);
  const auto serial = unsignedAt(o, "serial", kMax32);
  const auto builtIn = boolAt(o, "builtin");
  const auto current = unsignedAt(o, "current", kMax64);
  const auto modes = o.find("modes");
  if (!id || !vendor || !product || !serial || !builtIn || !current || modes == o.end() ||
      !modes->is_array()) {
    why = "a display lacks id, vendor, product, serial, builtin, current or modes";
    return std::nullopt;
  }
  OnlineDisplay d;
  d.id = *id;
  d.vendor = static_cast<std::uint32_t>(*vendor);
  d.product = static_cast<std::uint32_t>(*product);
  d.serial = static_cast<std::uint32_t>(*serial);
  d.builtIn = *builtIn;
  d.currentModeId = *current;
  std::set<std::uint64_t> ids;
  for (const json& m : *modes) {
    auto mode = modeOf(m, why);
    if (!mode) return std::nullopt;
    if (!ids.insert(mode->id).second) {
      why =
          "display " + std::to_string(d.id) + " lists mode " + std::to_string(mode->id) + " twice";
      return std::nullopt;
    }
    d.modes.push_back(*mode);
  }
  return d;
}

std::optional<std::uint64_t> decimal(std::string_view text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (v > (kMax64 - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

}  // namespace

WindowServer::Listing parseWindowServerList(std::string_view text) {
  const json top = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (top.is_discarded()) return failure("not JSON");
  if (!top.is_object()) return failure("not a JSON object");
  const auto displays = top.find("displays");
  if (displays == top.end() || !displays->is_array()) return failure("no \"displays\" array");
  WindowServer::Listing listing;
  std::set<std::uint64_t> ids;
  for (const json& d : *displays) {
    std::string why;
    auto display = displayOf(d, why);
    if (!display) return failure(why);
    if (!ids.insert(display->id).second) {
      return failure("display " + std::to_string(display->id) + " is listed twice");
    }
    listing.displays.push_back(std::move(*display));
  }
  return listing;
}

std::optional<DisplayEvent> parseDisplayEventLine(std::string_view line) {
  std::string_view words[4];
  std::size_t count = 0;
  std::size_t at = 0;
  while (at <= line.size()) {
    const std::size_t space = std::min(line.find(' ', at), line.size());
    if (count == 4) return std::nullopt;
    words[count++] = line.substr(at, space - at);
    at = space + 1;
  }
  DisplayEvent e;
  if (count == 2 && (words[0] == "added" || words[0] == "removed")) {
    e.kind = words[0] == "added" ? DisplayEvent::Kind::added : DisplayEvent::Kind::removed;
  } else if (count == 3 && words[0] == "mode") {
    e.kind = DisplayEvent::Kind::modeChanged;
    const auto mode = decimal(words[2]);
    if (!mode) return std::nullopt;
    e.modeId = *mode;
  } else {
    return std::nullopt;
  }
  const auto display = decimal(words[1]);
  if (!display) return std::nullopt;
  e.displayId = *display;
  return e;
}

}  // namespace crispen::displays
