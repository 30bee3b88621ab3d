#include "override/restore.h"

#include <optional>
#include <string>

#include "app/view_controller.h"
#include "displays/discovery.h"
#include "override/engine.h"
#include "override/override_file.h"
#include "override/privileged_sources.h"
#include "override/safety_texts.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::app {
namespace {

namespace safety = override::safety_texts;

}  // namespace

std::optional<override::DisplayIds> ViewController::restoreTarget() const {
  if (const displays::Display* d = chosenDisplay()) {
    return override::DisplayIds{std::to_string(d->vendorId), std::to_string(d->productId),
                                d->vendorId, d->productId};
  }
  return override::displayIds(state_.DisplayVendorID, state_.DisplayProductID);
}

namespace {

override::InstallPlan restorePlan(const override::InstallPlan& current, const std::string& folder) {
  override::InstallPlan plan = current;
  plan.overridesFolder = folder;
  return plan;
}

}  // namespace

void ViewController::updateRestoreButton() {
  const std::optional<override::DisplayIds> ids = restoreTarget();
  override::Restorer restorer(scripts_, backups_, *this);
  restoreBtn.setEnabled(
      ids &&
      restorer.inspect(ids->vendor, ids->product, restorePlan(currentPlan(), state_.filePath))
          .plan.buttonEnabled);
  showRestartNote();
}

void ViewController::restoreAct() {
  using namespace override;
  const std::optional<DisplayIds> ids = restoreTarget();
  if (!ids) return;
  const InstallPlan plan = restorePlan(currentPlan(), state_.filePath);
  Restorer restorer(scripts_, backups_, *this);
  const RestoreView v = restorer.inspect(ids->vendor, ids->product, plan);
  if (!v.plan.change) {
    messageBox(say(safety::kRestoreTitle), restorer.reportBody(v), say(texts::kOkButton));
    updateRestoreButton();
    return;
  }
  if (!alerts_.confirm(say(safety::kRestoreTitle), Restorer::confirmationBody(v),
                       say(safety::kRestoreContinueButton), say(safety::kRestoreCancelButton))) {
    return;
  }
  const Outcome o = restorer.restore(v, plan);
  if (o.kind == OutcomeKind::cancelled) {
    messageBox(say(safety::kRestoreTitle), o.body, say(texts::kOkButton));
  } else if (o.kind != OutcomeKind::done) {
    if (o.step == Step::copy) {
      diagnose("osascript status " + std::to_string(o.status) + ": " + o.errors);
    }
    messageBox(o.kind == OutcomeKind::refused ? say(safety::kRestoreTitle)
                                              : say(safety::kRestoreFailedTitle),
               o.body, say(texts::kOkButton));
  } else if (!o.recordUpdated) {
    messageBox(say(safety::kRestoreTitle), say(safety::kRestoreNotRecordedBody),
               say(texts::kOkButton));
  }
  updateRestoreButton();
}

void ViewController::recoveryAct() {
  using namespace override;
  const InstallPlan plan = currentPlan();
  const displays::Display* d = chosenDisplay();
  const bool appleSilicon = d != nullptr && d->kind == displays::MacKind::appleSilicon;
  // The file of the last install when there is one, else where this
  // display's file would go.
  std::string installed = state_.filePath + say(safety::kRecoveryUnknownFile);
  std::optional<std::string> backup;
  if (const std::optional<DisplayIds> ids = restoreTarget()) {
    Restorer restorer(scripts_, backups_, *this);
    const RestoreView v =
        restorer.inspect(ids->vendor, ids->product, restorePlan(plan, state_.filePath));
    installed = v.installedPath;
    // A record that is not ours names no command to run.
    if (v.last && v.plan.action != RestoreAction::recordRejected) backup = v.last->backupPath;
  }
  messageBox(say(safety::kRecoveryTitle), recoveryHelpText(plan, installed, backup, appleSilicon),
             say(texts::kOkButton));
}

}  // namespace crispen::app
