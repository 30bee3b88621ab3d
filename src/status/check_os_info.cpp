#include <iostream>

#include "probe.h"
#include "text.h"
#include "view_controller.h"

namespace crispen {

void ViewController::checkOSinfo() {
  AppState& s = state_;

  s.DisplayVendorID =
      probe::displayIds(syncShell(probe::kVendorIdCommand).output, "DisplayVendorID");
  s.DisplayVendorID = trimmed(s.DisplayVendorID);
  s.DisplayProductID =
      probe::displayIds(syncShell(probe::kProductIdCommand).output, "DisplayProductID");
  s.DisplayProductID = trimmed(s.DisplayProductID);

  s.IODisplayEDID = probe::edidHex(syncShell(probe::kEdidCommand).output);
  std::cout << s.IODisplayEDID << '\n' << std::flush;

  const std::string hostName = syncShell(probe::kHostNameCommand).output;
  s.osVersion = trimmed(syncShell(probe::kVersionCommand).output);
  const std::string label =
      probe::versionLabel(s.osVersion, syncShell(probe::kBuildCommand).output);
  hostNameLab.setStringValue(hostName);
  osVerLab.setStringValue(label);

  if (probe::sipDisabled(syncShell(probe::kSipCommand).output)) {
    s.sipStat = true;
    sipStatusLab.setStringValue(probe::kSipOff);
    s.btnImg = Image::named(probe::kGreen);
    sipImgBtn.setImage(s.btnImg);
    sipOpenBtn.setHidden(true);
    sipStatusLab.setTextColor(Color::green);
  } else {
    s.sipStat = false;
    sipStatusLab.setStringValue(probe::kSipOn);
    s.btnImg = Image::named(probe::kRed);
    sipStatusLab.setTextColor(Color::red);
    sipImgBtn.setImage(s.btnImg);
  }

  if (!probe::displayResolutionOn(
          syncShell(probe::kDefaultsPath, probe::displayResolutionArguments()).output)) {
    drStatusLab.setStringValue(probe::kDrOff);
    s.dreOpen = false;
    s.btnImg = Image::named(probe::kRed);
    drImgBtn.setImage(s.btnImg);
    drStatusLab.setTextColor(Color::red);
  } else {
    drStatusLab.setStringValue(probe::kDrOn);
    s.dreOpen = true;
    openDrBtn.setHidden(true);
    s.btnImg = Image::named(probe::kGreen);
    drStatusLab.setTextColor(Color::green);
    drImgBtn.setImage(s.btnImg);
  }

  (void)backGroundText.resignFirstResponder();
  backGroundText.setEnabled(false);
}

}  // namespace crispen
