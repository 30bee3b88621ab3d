#include <optional>
#include <string>

#include "app/view_controller.h"
#include "service/service.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::app {
namespace {

// The five controls a press of the HiDPI button must not see used while it
// runs: disabled for the guard's lifetime, enabled again however the press
// ends.
class ControlsDisabled {
 public:
  explicit ControlsDisabled(ViewController& c) : c_(c) { set(false); }
  ~ControlsDisabled() { set(true); }
  ControlsDisabled(const ControlsDisabled&) = delete;
  ControlsDisabled& operator=(const ControlsDisabled&) = delete;

 private:
  void set(bool enabled) {
    c_.addScernBtn.setEnabled(enabled);
    c_.delScernBtn.setEnabled(enabled);
    c_.xx.setEnabled(enabled);
    c_.yy.setEnabled(enabled);
    c_.openHidpiBtn.setEnabled(enabled);
  }
  ViewController& c_;
};

}  // namespace

override::InstallPlan ViewController::currentPlan() const {
  return service_.planFor(state_.osVersion, chosenDisplay(), snapshot_.facts.appleSilicon);
}

service::InstallChoice ViewController::installChoice() const {
  const AppState& s = state_;
  service::InstallChoice c;
  if (const displays::Display* d = chosenDisplay()) c.display = *d;
  // Without a display in the picker there is nothing the user chose: what
  // the probe read of the registry only tells why.
  c.noDisplayBody = service::noDisplayBody(s.DisplayVendorID, s.DisplayProductID);
  c.modes = s.scernList;
  c.version = s.osVersion;
  c.appleSiliconProcessor = snapshot_.facts.appleSilicon;
  // The folder the window names (tests point it elsewhere).
  c.folder = s.filePath;
  c.sipDisabled = s.sipStat;
  c.displayResolutionEnabled = s.dreOpen;
  return c;
}

void ViewController::present(const service::Outcome& o) {
  if (o.headline.empty()) return;
  if (service::failedInTheScript(o)) {
    diagnose("osascript status " + std::to_string(o.engine.status) + ": " + o.engine.errors);
  }
  messageBox(o.headline, o.body, say(texts::kOkButton));
}

void ViewController::openHidpiAct() {
  openHidpiBtn.setEnabled(false);
  const override::InstallRequest request = service_.installRequest(installChoice());
  if (const std::optional<service::Outcome> no = service_.refusal(request)) {
    lastPress_ = no->engine;
    present(*no);
    openHidpiBtn.setEnabled(true);
    return;
  }

  const ControlsDisabled busy(*this);
  const service::Outcome o = service_.install(request, *this);
  lastPress_ = o.engine;
  if (o.ending == service::Ending::done) {
    installedThisRun_ = true;
    state_.scernList.clear();
    showModes();
  } else {
    present(o);
  }
  updateRestoreButton();
}

void ViewController::reinstallAct() {
  // The facts of this moment, not of the last time the note was shown: the
  // copy is read and checked against its record right before it is used.
  const service::Service::Reinstall r = service_.reinstallRequest(installChoice());
  if (r.nothingToPutBack) {
    showRestartNote();
    return;
  }
  reinstallBtn.setEnabled(false);
  if (r.refused) {
    lastPress_ = r.refused->engine;
    present(*r.refused);
    reinstallBtn.setEnabled(true);
    return;
  }
  service::Outcome o;
  {
    const ControlsDisabled busy(*this);
    o = service_.install(*r.request, *this);
    lastPress_ = o.engine;
  }
  if (o.ending == service::Ending::done) installedThisRun_ = true;
  present(o);
  reinstallBtn.setEnabled(true);
  updateRestoreButton();
}

}  // namespace crispen::app
