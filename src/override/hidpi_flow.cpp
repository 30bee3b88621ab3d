#include "hidpi_flow.h"

#include <cstdio>
#include <optional>

#include "override_file.h"
#include "override_texts.h"
#include "shell_words.h"
#include "text.h"
#include "view_controller.h"

namespace crispen {
namespace flow {

std::string logTime(std::time_t at) {
  std::tm t{};
  if (::localtime_r(&at, &t) == nullptr) return {};
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d年%02d月%02d日 %02d时%02d分%02d秒", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

std::string idLine(std::string_view label, std::string_view id) {
  return std::string(label) + std::string(id) + override_texts::kIdTail;
}

std::string edidCommand(std::string_view edidHex) {
  return "printf '%s' " + shellQuoted(edidHex) + " | xxd -r -p | base64";
}

}  // namespace flow

void ViewController::openHidpiAct() {
  namespace texts = override_texts;
  AppState& s = state_;

  openHidpiBtn.setEnabled(false);
  const auto refuse = [this](const std::string& body) {
    messageBox(texts::kErrorTitle, body, texts::kOkButton);
    openHidpiBtn.setEnabled(true);
  };
  if (!s.sipStat) return refuse(texts::kSipOnBody);
  if (!s.dreOpen) return refuse(texts::kDrOffBody);
  if (s.scernList.empty()) return refuse(texts::kNoResolutionBody);
  // Folder and file names are made from the IDs; without one readable
  // display there is nothing to name, so stop before anything changes.
  if (const auto problem = overrides::displayIdProblem(s.DisplayVendorID, s.DisplayProductID)) {
    return refuse(*problem);
  }

  addScernBtn.setEnabled(false);
  delScernBtn.setEnabled(false);
  xx.setEnabled(false);
  yy.setEnabled(false);

  osInfo.setStringValue("");
  appendLog(texts::kWelcome);
  appendLog(texts::kTimeLabel);
  appendLog(flow::logTime(clock_.now()) + "\n");

  const std::string edid = syncShell(flow::edidCommand(s.IODisplayEDID)).output;
  if (trimmed(edid).empty()) {
    // An empty <data> would override the display's EDID with nothing.
    messageBox(texts::kErrorTitle, texts::kNoEdidBody, texts::kOkButton);
  } else {
    appendLog(texts::kEdidDone);
    appendLog(flow::idLine(texts::kVendorLabel, s.DisplayVendorID));
    appendLog(flow::idLine(texts::kProductLabel, s.DisplayProductID));
    appendLog(texts::kResolutionLabel);
    // The list goes into the log in one append: the field lays out all of
    // its text on every write, so one write per resolution would make a
    // long list cost the square of its length. The text is the same.
    std::string listed;
    for (const std::string& resolution : s.scernList) {
      listed += resolution + texts::kResolutionSeparator;
    }
    appendLog(listed);
    appendLog(texts::kCreatingTmp);
    if (writeOverrideFile(edid)) installOverride();
  }

  addScernBtn.setEnabled(true);
  delScernBtn.setEnabled(true);
  xx.setEnabled(true);
  yy.setEnabled(true);
  openHidpiBtn.setEnabled(true);
}

}  // namespace crispen
