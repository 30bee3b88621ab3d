#include <string>

#include "app/view_controller.h"
#include "displays/mode_reading.h"

namespace crispen::app {

void ViewController::readCurrentModes() {
  modes_ = service_.readModes(state_.osVersion);
  if (modes_.result == displays::ModesResult::unavailable) {
    diagnose(std::string(displays::kCurrentModesCommand) + ": no answer (status " +
             std::to_string(modes_.status) + ")");
  }
}

const service::DisplayView* ViewController::refreshedView() const {
  if (!paintingRefresh_ || !chosen_ || *chosen_ >= snapshot_.views.size()) return nullptr;
  const service::DisplayView& v = snapshot_.views[*chosen_];
  // Painted from the refresh only while it stands for what the window
  // shows: the version and folder it was read for, the modes it read.
  if (state_.osVersion != snapshot_.facts.version || v.plan.overridesFolder != state_.filePath ||
      modes_.result != snapshot_.modes.result ||
      modes_.modes.size() != snapshot_.modes.modes.size()) {
    return nullptr;
  }
  return &v;
}

override::InstallStatus ViewController::statusNow() {
  const std::optional<override::DisplayIds> ids = restoreTarget();
  if (!ids) return {};
  if (const service::DisplayView* v = refreshedView()) return v->status;
  override::InstallPlan plan = currentPlan();
  plan.overridesFolder = state_.filePath;
  std::optional<displays::CurrentMode> current;
  if (chosen_) current = displays::currentModeOf(modes_.modes, displays_, *chosen_);
  return service_.installStatus(plan, ids->vendor, ids->product, modes_.result, current);
}

void ViewController::showRestartNote() {
  restartStatus_ = statusNow();
  showModeSwitch();
  const std::string line = restartLine(restartStatus_);
  // The label has no accessible name of its own, so a screen reader reads
  // its text, as shown.
  if (line != restartNote.stringValue()) {
    restartNote.setStringValue(line);
    restartNote.setHidden(line.empty());
    restartNote.fitWindowToText();
  }
  reinstallBtn.setHidden(!restartStatus_.recordedFile);
  showPicture();
}

}  // namespace crispen::app
