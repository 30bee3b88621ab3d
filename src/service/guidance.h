// What both front ends tell about the system and the chosen display, decided
// once: the SIP and DisplayResolution lights for an install plan, the first
// steps the window shows, the presets a display is offered and which display
// stays chosen when the Mac is read again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "displays/discovery.h"
#include "override/install_plan.h"
#include "override/install_status.h"
#include "resolutions/presets.h"
#include "service/snapshot.h"
#include "texts/message.h"

namespace crispen::service {

// A light: what it says and whether that is a fault (red) or a fact (green).
struct Light {
  texts::Message text;
  bool fault = false;
};
// SIP on is a fault only where the plan needs it off; the preference off
// only where the plan needs it on. Elsewhere each is stated as a fact.
Light sipLight(bool sipDisabled, const override::InstallPlan& plan);
Light displayResolutionLight(bool enabled, const override::InstallPlan& plan);
// The lights as the status probe shows them, before a display's plan is
// known: SIP on and the preference off are faults.
Light probeSipLight(bool sipDisabled);
Light probeDisplayResolutionLight(bool enabled);
// The name of a light's picture (the window's images).
const char* lightImage(const Light& light);

// The system's version as the window's label shows it, with its build.
std::string versionLabel(const SystemFacts& facts);

// The folder the window names before any plan was made.
inline constexpr const char* kFolderBeforeAPlan = override::kSystemOverridesFolder;

// The line after the restart where the window can switch the mode itself:
// with the file in place and read well, "installed in this run, restart
// first", or "the HiDPI modes are there, choose one below" while the
// window server offers one; else the status's own line.
struct ModeSwitchShown {
  bool windowServerKnown = false;
  bool installedThisRun = false;
  bool hidpiOffered = false;
};
std::string restartLine(const override::InstallStatus& status, const ModeSwitchShown& shown);

// The first steps that fit the plan: the original ones (SIP off and the
// preference on), those of an Intel Mac from macOS 11 (the preference on,
// SIP may stay on), or those of Apple Silicon (neither).
enum class FirstSteps { original, intelModern, appleSilicon };
FirstSteps firstStepsFor(const override::InstallPlan& plan);

// The presets of the display's own aspect ratio, marked against the chip's
// limit where the registry states it.
std::vector<resolutions::Preset> presetsOf(const displays::Display& display);

// Which of `now` (in the picker's order) is chosen after a read: the same
// monitor as `before` (same IDs, unit and kind) when it is still there,
// else the first external, else the first; none without displays. `kept`
// says whether it is the one chosen before.
struct Choice {
  std::optional<std::size_t> index;
  bool kept = false;
};
Choice choiceAfterRead(const std::vector<displays::Display>& now, const displays::Display* before);

}  // namespace crispen::service
