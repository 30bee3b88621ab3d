#include "app/view_controller.h"
#include "status/probe.h"
#include "texts/say.h"

namespace crispen::app {

void ViewController::checkOSinfo() {
  if (earlyRead_) {
    snapshot_ = service_.complete(earlyRead_->take());
    earlyRead_.reset();
  } else {
    snapshot_ = service_.refresh();
  }
  showProbe();
  diagnose(state_.IODisplayEDID);
  paintingRefresh_ = true;
  showDisplays();
  paintingRefresh_ = false;
}

void ViewController::showProbe() {
  AppState& s = state_;
  const service::SystemFacts& f = snapshot_.facts;

  s.DisplayVendorID = snapshot_.registry.vendorIds;
  s.DisplayProductID = snapshot_.registry.productIds;
  s.IODisplayEDID = snapshot_.registry.edidHex;

  s.osVersion = f.version;
  hostNameLab.setStringValue(f.hostNameOutput);
  osVerLab.setStringValue(status::versionLabel(s.osVersion, f.build));

  if (f.sipDisabled) {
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

  if (!f.displayResolutionEnabled) {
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
}

}  // namespace crispen::app
