// Test doubles for the controller's seams, and a harness that puts the real
// window, a fresh AppState and the doubles together.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/seams.h"
#include "app/view_controller.h"
#include "support/core_support.h"

namespace crispen::testkit {

using app::AppState;
using app::MainWindow;
using app::ViewController;
using exec::PosixShell;

struct Alert {
  std::string text, messageText, btnText;
  bool operator==(const Alert& o) const {
    return text == o.text && messageText == o.messageText && btnText == o.btnText;
  }
};

// Records alerts instead of showing them; `onAlert` runs while the "alert is
// up", so a test can look at the window at that moment.
class RecordingAlerts : public app::Alerts {
 public:
  std::vector<Alert> alerts;
  std::function<void(const Alert&)> onAlert;
  void messageBox(const std::string& text, const std::string& messageText,
                  const std::string& btnText) override {
    alerts.push_back({text, messageText, btnText});
    if (onAlert) onAlert(alerts.back());
  }
  // Two-button alerts: recorded with both buttons as "ok|cancel", answered
  // with `confirmAnswer`.
  std::vector<Alert> confirms;
  bool confirmAnswer = true;
  bool confirm(const std::string& text, const std::string& messageText, const std::string& okText,
               const std::string& cancelText) override {
    confirms.push_back({text, messageText, okText + "|" + cancelText});
    return confirmAnswer;
  }
};

// The real window (offscreen), a fresh state and the doubles.
struct Harness {
  AppState state;
  FakeShell shell;
  FakeScripts scripts;
  RecordingAlerts alerts;
  FixedClock clock;
  MainWindow window;
  // The program's diagnostic lines.
  std::ostringstream diagnostics;
  ViewController controller{window, state, shell, scripts, alerts, clock, diagnostics};
  // Backups and the install record go here, never into the user's home.
  ScratchFolder home;

  Harness() { controller.setBackupRoot(backupRoot()); }
  std::string backupRoot() const { return home.path() + "/Backups"; }

  // The control of that object name.
  template <typename T>
  T* find(const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
  }
  // Text of a QLineEdit / QLabel / QPlainTextEdit as UTF-8.
  std::string text(const char* name);
  void setText(const char* name, const std::string& value);
  // Name of the picture a button or image view shows ("" for none).
  std::string imageOf(const char* name);
  bool enabled(const char* name);
  bool hidden(const char* name);

  // Answers the registry's structured display reads with `intelXml` (the
  // Apple Silicon read finds nothing) and lets the controller read them, as
  // the last step of the start-up probe does: the picker then lists what the
  // listing holds and the state carries the chosen display. Reading chooses
  // a plan, so the state's filePath is the plan's folder afterwards.
  void showDisplays(const std::string& intelXml);
};

// `ioreg -a -r -d 1 -c IODisplay` for one external display with those IDs;
// `edidEntry` is the plist text that follows them (such as
// "<key>IODisplayEDID</key><data>…</data>"), empty for a display without an
// EDID.
std::string intelDisplayXml(std::uint32_t vendorId, std::uint32_t productId,
                            const std::string& edidEntry);
// The same for a sample's IDs with `edid` as its IODisplayEDID data.
std::string intelDisplayXml(const EdidSample& sample, const std::string& edid);
// The same with the sample's own EDID.
std::string intelDisplayXml(const EdidSample& sample);

// The private vendor folder ("/tmp/crispen-XXXXXX/DisplayVendorID-<hex>")
// that a privileged install source copies from; empty when it names none.
// Doubles of the administrator step do that copy by hand with it: the press
// hands the folder over only once it has ended.
std::string privateVendorFolderIn(const std::string& source);

}  // namespace crispen::testkit
