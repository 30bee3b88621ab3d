#include <string>

#include "app/view_controller.h"
#include "displays/mode_reading.h"
#include "override/install_plan.h"
#include "override/install_status.h"

namespace crispen::app {

void ViewController::readCurrentModes() {
  if (!override::currentModesReadable(state_.osVersion)) {
    modes_ = {};
    return;
  }
  modes_ = displays::readCurrentModes(shell_);
  if (modes_.result == displays::ModesResult::unavailable) {
    diagnose(std::string(displays::kCurrentModesCommand) + ": no answer (status " +
             std::to_string(modes_.status) + ")");
  }
}

override::InstallStatus ViewController::statusNow() const {
  const std::optional<override::DisplayIds> ids = restoreTarget();
  if (!ids) return {};
  override::InstallPlan plan = currentPlan();
  plan.overridesFolder = state_.filePath;
  std::optional<displays::CurrentMode> current;
  if (chosen_) current = displays::currentModeOf(modes_.modes, displays_, *chosen_);
  return override::installStatus(plan, backups_, ids->vendor, ids->product, modes_.result, current);
}

void ViewController::showRestartNote() {
  restartStatus_ = statusNow();
  const std::string& line = restartStatus_.line;
  // The label has no accessible name of its own, so a screen reader reads
  // its text, as shown.
  if (line != restartNote.stringValue()) {
    restartNote.setStringValue(line);
    restartNote.setHidden(line.empty());
    restartNote.fitWindowToText();
  }
  reinstallBtn.setHidden(!restartStatus_.recordedFile);
}

}  // namespace crispen::app
