#include <optional>
#include <string>

#include "app/view_controller.h"
#include "override/safety_texts.h"
#include "service/service.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::app {
namespace {

namespace safety = override::safety_texts;

}  // namespace

std::optional<override::DisplayIds> ViewController::restoreTarget() const {
  return service::displayIdsOf(chosenDisplay(), state_.DisplayVendorID, state_.DisplayProductID);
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
  messageBox(
      say(safety::kRecoveryTitle),
      service_.recoveryHelp(chosenDisplay(), restoreTarget(), currentPlan(), state_.filePath),
      say(texts::kOkButton));
}

}  // namespace crispen::app
