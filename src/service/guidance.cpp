#include "service/guidance.h"

#include "status/probe.h"

namespace crispen::service {

Light sipLight(bool sipDisabled, const override::InstallPlan& plan) {
  if (sipDisabled) return {status::kSipOff, false};
  if (plan.sipMustBeDisabled) return {status::kSipOn, true};
  return {status::kSipOnNotNeeded, false};
}

Light displayResolutionLight(bool enabled, const override::InstallPlan& plan) {
  if (enabled) return {status::kDrOn, false};
  if (plan.displayResolutionRequired) return {status::kDrOff, true};
  return {status::kDrOffNotNeeded, false};
}

FirstSteps firstStepsFor(const override::InstallPlan& plan) {
  if (plan.sipMustBeDisabled) return FirstSteps::original;
  return plan.displayResolutionRequired ? FirstSteps::intelModern : FirstSteps::appleSilicon;
}

std::vector<resolutions::Preset> presetsOf(const displays::Display& d) {
  return resolutions::presetsFor(d.native, d.kind == displays::MacKind::appleSilicon,
                                 {d.maxBackingWidth, d.maxBackingPixels});
}

Choice choiceAfterRead(const std::vector<displays::Display>& now, const displays::Display* before) {
  if (before) {
    for (std::size_t i = 0; i < now.size(); ++i) {
      const displays::Display& d = now[i];
      if (d.vendorId == before->vendorId && d.productId == before->productId &&
          d.serial == before->serial && d.kind == before->kind && d.builtIn == before->builtIn) {
        return {i, true};
      }
    }
  }
  // The first external display: the picker lists externals first.
  return {displays::startupChoice(now), false};
}

}  // namespace crispen::service
