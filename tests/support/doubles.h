// Test doubles for the controller's seams, and a harness that puts the real
// window, a fresh AppState and the doubles together.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "main_window.h"
#include "script_runner.h"
#include "seams.h"
#include "shell.h"
#include "view_controller.h"

namespace crispen::testing {

// Answers command lines from a table (keyed by the command text, without the
// LANG export that syncShell(command) puts in front) and programs run
// directly (keyed by path and arguments joined by spaces). Anything else
// goes to `fallback` when set, or gives (127, "").
class FakeShell : public Shell {
 public:
  using Shell::syncShell;

  std::map<std::string, ShellResult> commands;
  std::map<std::string, ShellResult> programs;
  Shell* fallback = nullptr;

  // Every call, as its command text or as "path arg1 arg2 ...".
  std::vector<std::string> calls;

  ShellResult syncShell(const std::string& shellPath,
                        const std::optional<std::vector<std::string>>& arguments) override;

  // Output lines answering the eight probe commands.
  void answerProbe(const std::string& ioregListing, const std::string& hostName,
                   const std::string& version, const std::string& build,
                   const std::string& csrutil, const std::string& defaultsOutput);
};

struct Alert {
  std::string text, messageText, btnText;
  bool operator==(const Alert& o) const {
    return text == o.text && messageText == o.messageText && btnText == o.btnText;
  }
};

// Records alerts instead of showing them; `onAlert` runs while the "alert is
// up", so a test can look at the window at that moment.
class RecordingAlerts : public Alerts {
 public:
  std::vector<Alert> alerts;
  std::function<void(const Alert&)> onAlert;
  void messageBox(const std::string& text, const std::string& messageText,
                  const std::string& btnText) override {
    alerts.push_back({text, messageText, btnText});
    if (onAlert) onAlert(alerts.back());
  }
};

class FixedClock : public Clock {
 public:
  std::time_t at = 0;
  std::time_t now() override { return at; }
};

// Answers every source with `answer`, or with `handler` when set; records
// the sources.
class FakeScripts : public ScriptRunner {
 public:
  bool answer = false;
  std::function<bool(const std::string&)> handler;
  std::vector<std::string> sources;
  bool executeAppleScript(const std::string& code) override {
    sources.push_back(code);
    return handler ? handler(code) : answer;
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
  ViewController controller{window, state, shell, scripts, alerts, clock};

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
};

// A fixture file's bytes (tests/fixtures/...).
std::string fixture(const std::string& relativePath);
// A file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// The lines of `text` that hold `needle`, each ended by a line feed (what
// grep keeps).
std::string grepped(const std::string& text, const std::string& needle);
// The override file the program must write for those IDs (decimal text),
// the EDID's wrapped base64 and the scale-resolution records (base64 of the
// 16-byte records, one per listed resolution).
std::string expectedOverride(const std::string& productId, const std::string& vendorId,
                             const std::string& edidBase64Wrapped,
                             const std::vector<std::string>& records);
// Lowercase hexadecimal of bytes.
std::string hexOf(const std::string& bytes);

}  // namespace crispen::testing
