#include "app/view_controller.h"
#include "exec/text.h"
#include "status/probe.h"
#include "texts/say.h"

namespace crispen::app {

void ViewController::checkOSinfo() {
  AppState& s = state_;

  s.DisplayVendorID =
      status::displayIds(syncShell(status::kVendorIdCommand).output, "DisplayVendorID");
  s.DisplayVendorID = exec::trimmed(s.DisplayVendorID);
  s.DisplayProductID =
      status::displayIds(syncShell(status::kProductIdCommand).output, "DisplayProductID");
  s.DisplayProductID = exec::trimmed(s.DisplayProductID);

  s.IODisplayEDID = status::edidHex(syncShell(status::kEdidCommand).output);
  diagnose(s.IODisplayEDID);

  const std::string hostName = syncShell(status::kHostNameCommand).output;
  s.osVersion = exec::trimmed(syncShell(status::kVersionCommand).output);
  const std::string label =
      status::versionLabel(s.osVersion, syncShell(status::kBuildCommand).output);
  hostNameLab.setStringValue(hostName);
  osVerLab.setStringValue(label);

  if (status::sipDisabled(syncShell(status::kSipCommand).output)) {
    s.sipStat = true;
    sipStatusLab.setStringValue(say(status::kSipOff));
    s.btnImg = Image::named(status::kGreen);
    sipImgBtn.setImage(s.btnImg);
    sipOpenBtn.setHidden(true);
    sipStatusLab.setTextColor(Color::green);
  } else {
    s.sipStat = false;
    sipStatusLab.setStringValue(say(status::kSipOn));
    s.btnImg = Image::named(status::kRed);
    sipStatusLab.setTextColor(Color::red);
    sipImgBtn.setImage(s.btnImg);
  }

  if (!status::displayResolutionOn(
          syncShell(status::kDefaultsPath, status::displayResolutionArguments()).output)) {
    drStatusLab.setStringValue(say(status::kDrOff));
    s.dreOpen = false;
    s.btnImg = Image::named(status::kRed);
    drImgBtn.setImage(s.btnImg);
    drStatusLab.setTextColor(Color::red);
  } else {
    drStatusLab.setStringValue(say(status::kDrOn));
    s.dreOpen = true;
    openDrBtn.setHidden(true);
    s.btnImg = Image::named(status::kGreen);
    drStatusLab.setTextColor(Color::green);
    drImgBtn.setImage(s.btnImg);
  }

  backGroundText.resignFirstResponder();
  backGroundText.setEnabled(false);

  readDisplays();
}

}  // namespace crispen::app
