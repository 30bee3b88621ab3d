#include "override/restore.h"

#include <optional>
#include <string>

#include "app/view_controller.h"
#include "displays/discovery.h"
#include "override/engine.h"
#include "override/override_file.h"
#include "override/privileged_sources.h"
#include "override/safety_texts.h"
#include "service/service.h"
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
  bool enabled = false;
  if (const service::DisplayView* v = refreshedView()) {
    enabled = v->restore.plan.buttonEnabled;
  } else if (ids) {
    enabled =
        service_.restoreView(ids->vendor, ids->product, restorePlan(currentPlan(), state_.filePath))
            .plan.buttonEnabled;
  }
  restoreBtn.setEnabled(ids && enabled);
  showRestartNote();
}

void ViewController::restoreAct() {
  using namespace override;
  const std::optional<DisplayIds> ids = restoreTarget();
  if (!ids) return;
  const service::Service::RestoreStart start = service_.restoreStart(
      std::make_pair(ids->vendor, ids->product), restorePlan(currentPlan(), state_.filePath));
  if (start.refused) {
    messageBox(start.refused->headline, start.refused->body, say(texts::kOkButton));
    updateRestoreButton();
    return;
  }
  if (!alerts_.confirm(start.questionHeadline, start.question, say(safety::kRestoreContinueButton),
                       say(safety::kRestoreCancelButton))) {
    return;
  }
  present(service_.restore(start.view, start.plan, *this));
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
    const RestoreView v =
        service_.restoreView(ids->vendor, ids->product, restorePlan(plan, state_.filePath));
    installed = v.installedPath;
    // A record that is not ours names no command to run.
    if (v.last && v.plan.action != RestoreAction::recordRejected) backup = v.last->backupPath;
  }
  messageBox(say(safety::kRecoveryTitle), recoveryHelpText(plan, installed, backup, appleSilicon),
             say(texts::kOkButton));
}

}  // namespace crispen::app
