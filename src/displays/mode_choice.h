// Which of a display's modes the user is offered and which one a size
// stands for: the picker's list, the mode a looks-like size means
// (crispenctl use --looks-like), and which online display a display found
// in the registry is. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "displays/discovery.h"
#include "displays/window_server.h"

namespace crispen::displays {

// The mode that looks like `width` × `height` points: a HiDPI one before
// any other, then the highest refresh rate, then the native one. None when
// no mode looks like that size.
std::optional<DisplayMode> modeForLooksLike(const OnlineDisplay& display, std::uint32_t width,
                                            std::uint32_t height);

struct PickerEntry {
  DisplayMode mode;
  bool current = false;
};

struct PickerModes {
  // HiDPI modes first (the largest looks-like size first), then the native
  // mode, then the other modes (likewise largest first). One entry per
  // looks-like size and kind (HiDPI or not), since that is all a label
  // tells: the mode in use where it is one of them, else the one
  // modeForLooksLike() takes.
  std::vector<PickerEntry> entries;
  // The entry of the mode in use; none when the window server runs a mode
  // it does not list.
  std::optional<std::size_t> current;
  // The display offers no HiDPI mode: there is nothing to switch on.
  bool nothingAvailable = true;
};
PickerModes pickerModes(const OnlineDisplay& display);

// "看起来像 1920×1080（HiDPI）", with "（当前）" after it for the mode in
// use; in the current language.
std::string modeLabel(const DisplayMode& mode, bool current);

// The online display that is `display`: the one with its vendor and
// product whose serial number is the registry's (EDID bytes 12 to 15, or
// the decimal serial the registry gives), else the only one with its vendor
// and product. Null when none is, or several are and the serial tells none
// of them apart.
const OnlineDisplay* onlineDisplayFor(const Display& display,
                                      const std::vector<OnlineDisplay>& online);

}  // namespace crispen::displays
