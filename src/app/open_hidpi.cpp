#include <optional>
#include <string>

#include "app/view_controller.h"
#include "override/engine.h"
#include "override/override_file.h"
#include "override/override_texts.h"
#include "override/safety_texts.h"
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
  const displays::Display* d = chosenDisplay();
  return override::planFor(state_.osVersion,
                           d != nullptr && d->kind == displays::MacKind::appleSilicon);
}

override::InstallRequest ViewController::installRequest() const {
  const AppState& s = state_;
  override::InstallRequest r;
  if (const displays::Display* d = chosenDisplay()) r.display = *d;
  // Without a display in the picker there is nothing the user chose: the
  // probe's texts only tell why.
  r.noDisplayBody = override::displayIdProblem(s.DisplayVendorID, s.DisplayProductID)
                        .value_or(say(override::safety_texts::kDisplayListUnreadableBody));
  r.modes = s.scernList;
  r.plan = currentPlan();
  // The folder the window names (tests point it elsewhere).
  r.plan.overridesFolder = s.filePath;
  r.sipDisabled = s.sipStat;
  r.displayResolutionEnabled = s.dreOpen;
  return r;
}

void ViewController::reportInstallProblem(const override::Outcome& o) {
  using namespace override;
  if (o.kind == OutcomeKind::done) return;
  if (o.kind == OutcomeKind::failed && o.step == Step::copy) {
    diagnose("osascript status " + std::to_string(o.status) + ": " + o.errors);
  }
  messageBox(say(installAlertTitle(o)), o.body, say(texts::kOkButton));
}

void ViewController::openHidpiAct() {
  using namespace override;
  openHidpiBtn.setEnabled(false);
  const InstallRequest request = installRequest();
  Installer installer(scripts_, clock_, backups_, *this);
  if (const std::optional<Outcome> no = installer.refusal(request)) {
    lastPress_ = *no;
    messageBox(say(texts::kErrorTitle), no->body, say(texts::kOkButton));
    openHidpiBtn.setEnabled(true);
    return;
  }

  const ControlsDisabled busy(*this);
  lastPress_ = installer.install(request);
  const Outcome& o = lastPress_;
  if (o.kind == OutcomeKind::done) {
    state_.scernList.clear();
    showModes();
  } else {
    reportInstallProblem(o);
  }
  updateRestoreButton();
}

void ViewController::reinstallAct() {
  using namespace override;
  // The facts of this moment, not of the last time the note was shown: the
  // copy is read and checked against its record right before it is used.
  const InstallStatus status = statusNow();
  if (!status.recordedFile) {
    showRestartNote();
    return;
  }
  reinstallBtn.setEnabled(false);
  InstallRequest request = installRequest();
  request.exactFile = status.recordedFile;
  Installer installer(scripts_, clock_, backups_, *this);
  if (const std::optional<Outcome> no = installer.refusal(request)) {
    lastPress_ = *no;
    messageBox(say(texts::kErrorTitle), no->body, say(texts::kOkButton));
    reinstallBtn.setEnabled(true);
    return;
  }
  {
    const ControlsDisabled busy(*this);
    lastPress_ = installer.install(request);
  }
  reportInstallProblem(lastPress_);
  reinstallBtn.setEnabled(true);
  updateRestoreButton();
}

}  // namespace crispen::app
