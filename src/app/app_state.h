// What the window shows and its actions share: the probe's findings and the
// list. One instance lives from start-up to the end of the process (the
// application creates it; tests create their own) and nothing of it is ever
// saved. The values of one press (its folder, file and privileged source)
// live in that press, not here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/surface.h"
#include "service/guidance.h"

namespace crispen::app {

struct AppState {
  // DisplayResolutionEnabled was found on by the last probe.
  bool dreOpen = false;
  // The display's IDs as decimal text, trimmed (two displays: two lines).
  std::string DisplayVendorID;
  std::string DisplayProductID;
  // ProductVersion of the system, trimmed (such as 10.15.7).
  std::string osVersion;
  // SIP was found disabled by the last probe.
  bool sipStat = false;
  // The display overrides directory of the last press's plan (the system's
  // /System folder until a press chooses).
  std::string filePath = service::kFolderBeforeAPlan;
  // The status picture the probe chose last.
  std::optional<Image> btnImg;
  // The display's EDID as hexadecimal digits, as the probe cut it.
  std::string IODisplayEDID;
  // The target resolutions, "<width>x<height>" as typed, none twice.
  std::vector<std::string> scernList;
};

}  // namespace crispen::app
