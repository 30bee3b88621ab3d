#include "app/view_controller.h"
#include "service/guidance.h"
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
  osVerLab.setStringValue(service::versionLabel(f));

  // Each light as the service decides it; a light that is no fault needs
  // no way to change it.
  const service::Light sip = service::probeSipLight(f.sipDisabled);
  s.sipStat = f.sipDisabled;
  sipStatusLab.setStringValue(say(sip.text));
  s.btnImg = Image::named(service::lightImage(sip));
  sipImgBtn.setImage(s.btnImg);
  if (!sip.fault) sipOpenBtn.setHidden(true);
  sipStatusLab.setTextColor(sip.fault ? Color::red : Color::green);

  const service::Light dr = service::probeDisplayResolutionLight(f.displayResolutionEnabled);
  s.dreOpen = f.displayResolutionEnabled;
  drStatusLab.setStringValue(say(dr.text));
  s.btnImg = Image::named(service::lightImage(dr));
  drImgBtn.setImage(s.btnImg);
  if (!dr.fault) openDrBtn.setHidden(true);
  drStatusLab.setTextColor(dr.fault ? Color::red : Color::green);

  backGroundText.resignFirstResponder();
  backGroundText.setEnabled(false);
}

}  // namespace crispen::app
