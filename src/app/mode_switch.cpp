#include <string>
#include <vector>

#include "app/view_controller.h"
#include "displays/mode_choice.h"
#include "displays/mode_switch_texts.h"
#include "service/guidance.h"
#include "service/mode_switch_window.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::app {
namespace {

bool idle(const service::RunningTrial& t) { return !t.trial || !t.trial->running(); }

// A line of its own at the end of the log, whatever it ends with now.
void appendLine(TextField& log, const std::string& line) {
  const std::string shown = log.stringValue();
  log.appendString((shown.empty() || shown.back() == '\n' ? "" : "\n") + line + "\n");
}

}  // namespace

void ViewController::setModeSwitch(displays::WindowServer* server, exec::SteadyClock& clock,
                                   keep::KeepPaths paths, std::string crispenctl) {
  modeSwitch_ = std::make_unique<service::ModeSwitch>(server, clock);
  keepSwitch_ = std::make_unique<service::KeepSwitch>(shell_, posixDisk_, std::move(paths),
                                                      std::move(crispenctl));
  service_.setWindowServer(server);
}

void ViewController::readModeSwitch() {
  if (!modeSwitch_ || !modeSwitch_->known()) return;
  modeSwitch_->refresh();
  adoptListing();
}

void ViewController::adoptListing() {
  snapshot_.windowServer = modeSwitch_->listing();
  if (std::optional<displays::ModeReading> m =
          service::modeReadingOn(state_.osVersion, *snapshot_.windowServer)) {
    modes_ = std::move(*m);
    snapshot_.modes = modes_;
  }
}

void ViewController::showModeSwitch() {
  offered_ = {};
  const displays::Display* d = chosenDisplay();
  if (modeSwitch_ && d != nullptr) offered_ = modeSwitch_->modesFor(*d);
  const bool shown = offered_.online && offered_.online->modes.size() > 1;
  const bool available = shown && !offered_.picker.nothingAvailable;
  const bool keepShown = available && keepSwitch_ && keepSwitch_->possible();
  modePicker.setHidden(!shown);
  useModeBtn.setHidden(!shown);
  keepModeBox.setHidden(!keepShown);
  keepModeLine.setHidden(!keepShown);
  if (!shown) return;

  std::vector<std::string> labels;
  if (available) {
    for (const displays::PickerEntry& e : offered_.picker.entries) {
      labels.push_back(displays::modeLabel(e.mode, e.current));
    }
  } else {
    labels.push_back(say(displays::kNoHidpiModes));
  }
  modePicker.setItems(labels);
  if (available && offered_.picker.current) {
    modePicker.selectItem(static_cast<int>(*offered_.picker.current));
  }
  modePicker.setEnabled(available && idle(trial_));
  useModeBtn.setEnabled(available && idle(trial_));
  keepModeBox.setEnabled(idle(trial_));
  if (keepShown && !keepBoxRead_) {
    // The box shows what runs: the login agent as an earlier keep left it.
    keepBoxRead_ = true;
    keepModeBox.setChecked(keepSwitch_->on());
  }
}

void ViewController::useModeAct() {
  const displays::Display* d = chosenDisplay();
  if (!modeSwitch_ || d == nullptr || !offered_.online || offered_.picker.nothingAvailable) return;
  if (!idle(trial_)) return;
  const int index = modePicker.indexOfSelectedItem();
  if (index < 0 || static_cast<std::size_t>(index) >= offered_.picker.entries.size()) return;
  const displays::PickerEntry entry = offered_.picker.entries[static_cast<std::size_t>(index)];
  if (entry.current) return;

  service::ModeRequest request;
  request.modeId = entry.mode.id;
  service::Outcome failure;
  trial_ = modeSwitch_->startTrial(modeSwitch_->choose(*d, request), failure);
  if (!trial_.trial) {
    diagnose("mode switch: " + failure.body);
    messageBox(failure.headline, failure.body, say(crispen::texts::kOkButton));
    showRestartNote();
    return;
  }
  modePicker.setEnabled(false);
  useModeBtn.setEnabled(false);
  keepModeBox.setEnabled(false);
  trialAlert_ = alerts_.open(say(displays::kTrialTitle), trial_.trial->countdownText(),
                             say(displays::kTrialKeep), say(displays::kTrialRevert),
                             [this](bool keep) { trialAnswered(keep); });
  trialTimer_.start(static_cast<int>(trial_.trial->untilNextChange().count()));
}

void ViewController::trialTick() {
  if (idle(trial_)) return;
  if (trial_.trial->tick()) {
    trialEnded();
    return;
  }
  if (trialAlert_) trialAlert_->setMessageText(trial_.trial->countdownText());
  trialTimer_.start(static_cast<int>(trial_.trial->untilNextChange().count()));
}

void ViewController::trialAnswered(bool keep) {
  if (idle(trial_)) return;
  trialTimer_.stop();
  // A failure is in the trial's state; its outcome says it.
  if (keep) {
    if (trial_.trial->keep()) diagnose("window server: " + trial_.trial->error().message);
  } else if (trial_.trial->revert()) {
    diagnose("window server: " + trial_.trial->error().message);
  }
  trialEnded();
}

void ViewController::trialEnded() {
  trialTimer_.stop();
  trialAlert_.reset();
  const std::optional<service::Outcome> o = service::ModeSwitch::trialOutcome(trial_);
  std::string problem;
  if (o && o->ending == service::Ending::done && keepModeBox.isChecked() && keepSwitch_) {
    problem = keepSwitch_->keep(trial_.display, trial_.mode);
  }
  // The picker follows what the window server runs now: as the trial's end
  // says, or as the window server lists it when that is unknown.
  if (modeSwitch_->follow(trial_)) {
    adoptListing();
  } else {
    readModeSwitch();
  }
  trial_.trial.reset();
  showRestartNote();
  if (!o) return;
  if (o->ending == service::Ending::failed) {
    messageBox(o->headline, o->body, say(crispen::texts::kOkButton));
    return;
  }
  appendLine(osInfo, o->headline);
  if (!problem.empty()) appendLine(osInfo, problem);
}

void ViewController::keepModeToggled(bool on) {
  if (!keepSwitch_) return;
  std::string problem;
  if (!on) {
    problem = keepSwitch_->off();
  } else if (offered_.online && offered_.online->current() && offered_.online->current()->hidpi()) {
    // "Keep this mode" said of the HiDPI mode in use: that one is kept now;
    // otherwise the next mode kept in the alert is.
    problem = keepSwitch_->keep(*offered_.online, *offered_.online->current());
  }
  if (!problem.empty()) appendLine(osInfo, problem);
}

std::string ViewController::restartLine(const override::InstallStatus& status) const {
  service::ModeSwitchShown shown;
  shown.windowServerKnown = modeSwitch_ && modeSwitch_->known();
  shown.installedThisRun = installedThisRun_;
  shown.hidpiOffered = offered_.online && !offered_.picker.nothingAvailable;
  return service::restartLine(status, shown);
}

}  // namespace crispen::app
