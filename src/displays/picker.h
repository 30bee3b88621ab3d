// The display picker's entries and the note about displays that one
// override file would cover together.
#pragma once

#include <string>
#include <vector>

#include "displays/discovery.h"

namespace crispen::displays {

// "<name> — <vendor hex>:<product hex> — <width>×<height>", e.g.
// "DELL U2312HM — 10ac:4073 — 1920×1080"; the size part is left out when the
// native size is unknown; a built-in panel's is kBuiltInLabel.
// IDs in lowercase hex without leading zeros.
std::string pickerLabel(const Display& display);

// The picker's entries for `displays`, in order: pickerLabel() of each,
// except where two entries would read the same (two units of one model):
// those become kSerialLabel with the unit's serial when the
// serials tell them apart, else kUnitLabel with the unit's number among them
// and their count ("显示器 1/2"). Entries that are unique stay as they are.
std::vector<std::string> pickerLabels(const std::vector<Display>& displays);

// Empty when no two displays have both the same vendor and the same product
// ID. Otherwise one activity-log line per such group, in the order the
// groups first appear:
// "共用配置文件：<name>、<name>（<vendor hex>:<product hex>）<body>  ✌️\n",
// naming every display of the group in list order.
std::string sharedOverrideNote(const std::vector<Display>& displays);

}  // namespace crispen::displays
