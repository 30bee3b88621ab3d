#include "service/guidance.h"

#include "service/service_texts.h"
#include "status/probe.h"
#include "texts/say.h"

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

Light probeSipLight(bool sipDisabled) {
  return sipDisabled ? Light{status::kSipOff, false} : Light{status::kSipOn, true};
}

Light probeDisplayResolutionLight(bool enabled) {
  return enabled ? Light{status::kDrOn, false} : Light{status::kDrOff, true};
}

const char* lightImage(const Light& light) { return light.fault ? status::kRed : status::kGreen; }

std::string versionLabel(const SystemFacts& facts) {
  return status::versionLabel(facts.version, facts.build);
}

std::string restartLine(const override::InstallStatus& status, const ModeSwitchShown& shown) {
  if (!shown.windowServerKnown || status.hidpiInUse) return status.line;
  const bool fileInPlace = status.state == override::FileState::matches ||
                           status.state == override::FileState::notRecorded;
  if (!fileInPlace || !status.wellFormed) return status.line;
  if (shown.installedThisRun) return say(kRestartFirst);
  if (shown.hidpiOffered) return say(kModesReady);
  return status.line;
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
