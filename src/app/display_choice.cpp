#include <string>
#include <vector>

#include "app/mode_picture.h"
#include "app/view_controller.h"
#include "displays/edid.h"
#include "displays/picker.h"
#include "override/override_texts.h"
#include "resolutions/mode_checks.h"
#include "resolutions/mode_texts.h"
#include "resolutions/presets.h"
#include "service/guidance.h"
#include "service/modes.h"
#include "texts/say.h"

namespace crispen::app {
namespace {

constexpr std::size_t kShownHints = 4;

}  // namespace

void ViewController::readDisplays() {
  snapshot_ = service_.refresh();
  paintingRefresh_ = true;
  showDisplays();
  paintingRefresh_ = false;
}

void ViewController::showDisplays() {
  // In the picker's order already.
  std::vector<displays::Display> ordered = snapshot_.displays;
  if (snapshot_.windowServer && modeSwitch_) modeSwitch_->take(*snapshot_.windowServer);

  const service::Choice choice = service::choiceAfterRead(ordered, chosenDisplay());
  const std::optional<std::size_t> keep = choice.index;
  // Still the same display: what the picture shows for it stays; another
  // display starts with nothing installed.
  std::vector<std::string> pictured;
  if (choice.kept) pictured = std::move(lastListed_);
  lastListed_.clear();
  displays_ = std::move(ordered);
  chosen_.reset();

  // Two units of one model read alike otherwise: their entries tell them
  // apart by serial number, or by their place among them.
  displayPicker.setItems(displays::pickerLabels(displays_));
  // One display leaves nothing to choose; the box still shows which it is.
  displayPicker.setEnabled(displays_.size() > 1);

  std::string note = displays::sharedOverrideNote(displays_);
  // Without a display there is nothing to install for: the button waits
  // for one, and the note says why.
  if (displays_.empty())
    note = service::noDisplayBody(state_.DisplayVendorID, state_.DisplayProductID);
  openHidpiBtn.setEnabled(!displays_.empty());
  displayNote.setStringValue(note);
  displayNote.setHidden(note.empty());
  displayNote.fitWindowToText();

  if (keep) {
    // Chosen as far as choose() can tell, so that it keeps the picture.
    lastListed_ = std::move(pictured);
    chosen_ = keep;
    choose(*keep);
  } else {
    showTarget();
    showModes();
  }
}

void ViewController::showTarget() {
  const override::InstallPlan plan = currentPlan();
  state_.filePath = plan.overridesFolder;
  tmpPath.setStringValue(say(override::kTargetNote, {{"folder", state_.filePath}}));
  // The first steps, while nothing else has been shown in the log field,
  // ask for what this system needs: turning SIP off where it may stay on
  // would be advice to weaken the Mac for nothing.
  const std::string shown = osInfo.stringValue();
  if (shown == say(initialSteps_) || shown == say(override::kStepsIntelModern) ||
      shown == say(override::kStepsAppleSilicon)) {
    std::string steps;
    switch (service::firstStepsFor(plan)) {
      case service::FirstSteps::original:
        steps = say(initialSteps_);
        break;
      case service::FirstSteps::intelModern:
        steps = say(override::kStepsIntelModern);
        break;
      case service::FirstSteps::appleSilicon:
        steps = say(override::kStepsAppleSilicon);
        break;
    }
    if (steps != shown) osInfo.setStringValue(steps);
  }
  // SIP on is a fault only where the install needs it off; elsewhere the
  // light states it as a fact, and the way to turn it off is not offered.
  const service::Light sip = service::sipLight(state_.sipStat, plan);
  if (!state_.sipStat && !sip.fault) {
    sipStatusLab.setStringValue(say(sip.text));
    sipStatusLab.setTextColor(Color::green);
    sipImgBtn.setImage(Image::named(service::lightImage(sip)));
    sipOpenBtn.setHidden(true);
  }
  // Likewise the preference where the install does not need it; switching
  // it on stays offered, since it does no harm.
  const service::Light dr = service::displayResolutionLight(state_.dreOpen, plan);
  if (!state_.dreOpen && !dr.fault) {
    drStatusLab.setStringValue(say(dr.text));
    drStatusLab.setTextColor(Color::green);
    drImgBtn.setImage(Image::named(service::lightImage(dr)));
  }
  updateRestoreButton();
}

void ViewController::displayChosen(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= displays_.size()) return;
  choose(static_cast<std::size_t>(index));
  // The note, the restore button and the mode picker are the chosen
  // display's.
  updateRestoreButton();
}

const displays::Display* ViewController::chosenDisplay() const {
  return chosen_ ? &displays_[*chosen_] : nullptr;
}

void ViewController::choose(std::size_t index) {
  // What was installed for another display is not this one's.
  if (chosen_ != index) {
    lastListed_.clear();
    restartStatus_ = {};
  }
  chosen_ = index;
  const displays::Display& d = displays_[index];
  displayPicker.selectItem(static_cast<int>(index));
  // The HiDPI flow reads the display from these three fields, as it reads
  // what the probe cut out of the text listing.
  state_.DisplayVendorID = std::to_string(d.vendorId);
  state_.DisplayProductID = std::to_string(d.productId);
  state_.IODisplayEDID = displays::bytesToHex(d.edid);

  std::vector<std::string> labels{say(resolutions::kPresetPrompt)};
  for (const resolutions::Preset& p : service::presetsOf(d)) labels.push_back(p.label);
  presetPicker.setItems(labels);
  presetPicker.setEnabled(labels.size() > 1);
  showTarget();
  showModes();
}

void ViewController::presetChosen(int index) {
  const displays::Display* d = chosenDisplay();
  if (d == nullptr || index <= 0) return;
  const std::vector<resolutions::Preset> presets = service::presetsOf(*d);
  const auto at = static_cast<std::size_t>(index - 1);
  if (at >= presets.size()) return;
  xx.setStringValue(std::to_string(presets[at].backing.width));
  yy.setStringValue(std::to_string(presets[at].backing.height));
  presetPicker.selectItem(0);
  showModes();
}

void ViewController::showModes() {
  const resolutions::ModeDisplay display =
      service::modeDisplayOf(chosenDisplay(), override::parseVersion(state_.osVersion));
  // A handful of sentences under the fields; the picture marks every mode.
  const std::string hints = resolutions::shownHintText(state_.scernList, xx.stringValue(),
                                                       yy.stringValue(), display, kShownHints);
  // Unchanged text (typing in a field mostly changes nothing here) is not
  // laid out and measured again.
  if (hints != modeHint.stringValue()) {
    modeHint.setStringValue(hints);
    modeHint.setAccessibleDescription(hints);
    modeHint.setHidden(hints.empty());
    modeHint.fitWindowToText();
  }
  showPicture();
}

void ViewController::showPicture() {
  const resolutions::ModeDisplay display =
      service::modeDisplayOf(chosenDisplay(), override::parseVersion(state_.osVersion));
  // The list is emptied only by removing its last entry, which forgets what
  // was installed, or by a successful install: the picture then keeps
  // showing what was just installed, as the log does, until the list or the
  // display changes.
  ModePictureModel model;
  if (!state_.scernList.empty()) {
    lastListed_ = state_.scernList;
    model = pictureModelFor(state_.scernList, display);
  } else {
    model = pictureModelFor(lastListed_, display);
    model.installed = !lastListed_.empty();
  }
  // After a restart the picture marks what is in effect: the HiDPI mode the
  // chosen display runs (the note under the picker says it in words).
  if (restartStatus_.hidpiInUse && restartStatus_.current) {
    model.inUseLooksLike = restartStatus_.current->looksLike;
  }
  modePicture.setModel(model);
}

}  // namespace crispen::app
