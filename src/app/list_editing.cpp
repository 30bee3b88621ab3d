#include <QSignalBlocker>
#include <algorithm>

#include "app/view_controller.h"
#include "resolutions/rendering.h"
#include "resolutions/texts.h"
#include "resolutions/validation.h"
#include "service/modes.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::app {

bool ViewController::checkScernList(const std::string& value) const {
  return resolutions::checkScernList(state_.scernList, value);
}

bool ViewController::checkNumber(const std::string& string) const {
  return resolutions::checkNumber(string);
}

namespace {

// Empties both size fields. Each field's change would repaint the hints and
// the picture from the whole list; the caller does that once instead, so
// their signals are held meanwhile.
void clearFields(TextField& width, TextField& height) {
  const QSignalBlocker quietWidth(width.widget());
  const QSignalBlocker quietHeight(height.widget());
  width.setStringValue("");
  height.setStringValue("");
}

}  // namespace

// The order of the checks decides which alert the user sees: emptiness
// before digits, width before height, the size bound (zero included) before
// the duplicate test.
void ViewController::addResolving() {
  const service::Addition a =
      service::additionTo(state_.scernList, xx.stringValue(), yy.stringValue());
  if (a.problem) {
    messageBox(a.headline, *a.problem, say(texts::kOkButton));
    return;
  }
  state_.scernList.push_back(a.entry);
  clearFields(xx, yy);
  reRaw();
  showModes();
}

// Removing is not bounded: an oversized entry can never have been added, so
// it simply is not listed.
void ViewController::delBtnAct() {
  using namespace resolutions;
  const std::string resolution = resolutionText(xx.stringValue(), yy.stringValue());
  if (const std::optional<std::string> problem =
          service::typedProblem(xx.stringValue(), yy.stringValue(), false)) {
    messageBox(service::typedProblemHeadline(), *problem, say(texts::kOkButton));
    return;
  }
  if (checkScernList(resolution)) {
    auto& list = state_.scernList;
    list.erase(std::find(list.begin(), list.end(), resolution));
    // Emptied by hand: nothing is left for the picture to show.
    if (list.empty()) lastListed_.clear();
    reRaw();
    clearFields(xx, yy);
    showModes();
  } else {
    xx.setStringValue("");
    yy.setStringValue("");
    diagnose(say(kNotListed));
  }
}

void ViewController::reRaw() {
  osInfo.setEditable(false);
  backgroupImg.setImage(std::nullopt);
  // Composed first and written once: the field's earlier text is replaced,
  // never appended to.
  osInfo.setStringValue(resolutions::renderedList(state_.scernList));
}

}  // namespace crispen::app
