#include "displays/picker.h"

#include <algorithm>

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
  if (display.builtIn) return say(kBuiltInLabel, {{"label", label}});
  return label;
}

std::vector<std::string> pickerLabels(const std::vector<Display>& displays) {
  std::vector<std::string> labels;
  labels.reserve(displays.size());
  for (const Display& d : displays) labels.push_back(pickerLabel(d));
  const std::vector<std::string> plain = labels;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    std::vector<std::size_t> same;
    for (std::size_t j = 0; j < displays.size(); ++j) {
      if (plain[j] == plain[i]) same.push_back(j);
    }
    if (same.size() < 2) continue;
    // The serials tell the units apart only when each of them has one and
    // no two are alike.
    bool serials = true;
    for (std::size_t a = 0; a < same.size() && serials; ++a) {
      serials = !displays[same[a]].serial.empty();
      for (std::size_t b = 0; b < a && serials; ++b) {
        serials = displays[same[a]].serial != displays[same[b]].serial;
      }
    }
    if (serials) {
      labels[i] = say(kSerialLabel, {{"label", plain[i]}, {"serial", displays[i].serial}});
    } else {
      const auto at = std::size_t(std::find(same.begin(), same.end(), i) - same.begin());
      labels[i] = say(kUnitLabel, {{"label", plain[i]},
                                   {"unit", std::to_string(at + 1)},
                                   {"units", std::to_string(same.size())}});
    }
  }
  return labels;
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
    note += say(kSharedOverride, {{"names", names}, {"ids", idsText(displays[first])}});
  }
  return note;
}

}  // namespace crispen::displays
