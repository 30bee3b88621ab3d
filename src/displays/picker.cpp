#include "displays/picker.h"

#include "displays/display_texts.h"
#include "texts/say.h"

namespace crispen::displays {
namespace {

std::string idsText(const Display& display) {
  return idHex(display.vendorId) + kIdSeparator + idHex(display.productId);
}

bool sameIds(const Display& a, const Display& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId;
}

}  // namespace

std::string pickerLabel(const Display& display) {
  std::string label = display.name + kLabelSeparator + idsText(display);
  if (display.native) {
    label += kLabelSeparator + std::to_string(display.native->width) + kSizeSeparator +
             std::to_string(display.native->height);
  }
  if (display.builtIn) label += say(kBuiltInMark);
  return label;
}

std::string sharedOverrideNote(const std::vector<Display>& displays) {
  std::string note;
  for (std::size_t first = 0; first < displays.size(); ++first) {
    bool seenBefore = false;
    for (std::size_t i = 0; i < first && !seenBefore; ++i) {
      seenBefore = sameIds(displays[i], displays[first]);
    }
    if (seenBefore) continue;
    std::string names = displays[first].name;
    int members = 1;
    for (std::size_t i = first + 1; i < displays.size(); ++i) {
      if (!sameIds(displays[i], displays[first])) continue;
      names += say(kSharedOverrideNameSeparator) + displays[i].name;
      ++members;
    }
    if (members < 2) continue;
    note += std::string(say(kSharedOverrideLabel)) + names + say(kSharedOverrideIdsOpen) +
            idsText(displays[first]) + say(kSharedOverrideIdsClose) + say(kSharedOverrideBody) +
            kLogTail;
  }
  return note;
}

}  // namespace crispen::displays
