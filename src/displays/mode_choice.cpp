#include "displays/mode_choice.h"

#include <algorithm>

#include "displays/mode_switch_texts.h"
#include "texts/say.h"

namespace crispen::displays {
namespace {

// Whether `a` is the better mode of one looks-like size: HiDPI, then the
// higher refresh rate, then native.
bool better(const DisplayMode& a, const DisplayMode& b) {
  if (a.hidpi() != b.hidpi()) return a.hidpi();
  if (a.refreshHz != b.refreshHz) return a.refreshHz > b.refreshHz;
  return a.native && !b.native;
}

// The picker's groups: 0 HiDPI, 1 native, 2 the others.
int group(const DisplayMode& m) { return m.hidpi() ? 0 : m.native ? 1 : 2; }

bool largerFirst(const DisplayMode& a, const DisplayMode& b) {
  if (group(a) != group(b)) return group(a) < group(b);
  if (a.width != b.width) return a.width > b.width;
  if (a.height != b.height) return a.height > b.height;
  return better(a, b);
}

bool sameLabel(const DisplayMode& a, const DisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.hidpi() == b.hidpi();
}

std::optional<std::uint64_t> decimalSerial(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

bool serialMatches(const Display& d, std::uint32_t serial) {
  if (d.edid.size() >= 16) {
    const std::uint32_t fromEdid =
        static_cast<std::uint32_t>(d.edid[12]) | static_cast<std::uint32_t>(d.edid[13]) << 8 |
        static_cast<std::uint32_t>(d.edid[14]) << 16 | static_cast<std::uint32_t>(d.edid[15]) << 24;
    if (fromEdid == serial) return true;
  }
  const auto number = decimalSerial(d.serial);
  return number && *number == serial;
}

}  // namespace

std::optional<DisplayMode> modeForLooksLike(const OnlineDisplay& display, std::uint32_t width,
                                            std::uint32_t height) {
  const DisplayMode* best = nullptr;
  for (const DisplayMode& m : display.modes) {
    if (m.width != width || m.height != height) continue;
    if (!best || better(m, *best)) best = &m;
  }
  return best ? std::optional<DisplayMode>(*best) : std::nullopt;
}

PickerModes pickerModes(const OnlineDisplay& display) {
  std::vector<DisplayMode> sorted = display.modes;
  std::stable_sort(sorted.begin(), sorted.end(), largerFirst);
  const DisplayMode* inUse = display.current();
  PickerModes out;
  for (const DisplayMode& m : sorted) {
    out.nothingAvailable = out.nothingAvailable && !m.hidpi();
    if (!out.entries.empty() && sameLabel(out.entries.back().mode, m)) {
      // The best of the size came first; the one in use replaces it.
      if (inUse && m.id == inUse->id) out.entries.back() = {m, true};
      continue;
    }
    out.entries.push_back({m, inUse && m.id == inUse->id});
  }
  for (std::size_t i = 0; i < out.entries.size(); ++i) {
    if (out.entries[i].current) out.current = i;
  }
  return out;
}

std::string modeLabel(const DisplayMode& mode, bool current) {
  const texts::Message& label = mode.hidpi()
                                    ? (current ? kModeLooksLikeHidpiCurrent : kModeLooksLikeHidpi)
                                    : (current ? kModeLooksLikeCurrent : kModeLooksLike);
  return say(label,
             {{"width", std::to_string(mode.width)}, {"height", std::to_string(mode.height)}});
}

const OnlineDisplay* onlineDisplayFor(const Display& display,
                                      const std::vector<OnlineDisplay>& online) {
  const OnlineDisplay* onlyModel = nullptr;
  std::size_t sameModel = 0;
  const OnlineDisplay* bySerial = nullptr;
  std::size_t sameSerial = 0;
  for (const OnlineDisplay& o : online) {
    if (o.vendor != display.vendorId || o.product != display.productId) continue;
    ++sameModel;
    onlyModel = &o;
    if (serialMatches(display, o.serial)) {
      ++sameSerial;
      bySerial = &o;
    }
  }
  if (sameSerial == 1) return bySerial;
  if (sameSerial == 0 && sameModel == 1) return onlyModel;
  return nullptr;
}

}  // namespace crispen::displays
