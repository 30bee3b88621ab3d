#include "app/view_controller.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "app/main_window.h"
#include "override/safety_texts.h"
#include "texts/say.h"
#include "ui_main_window.h"

namespace crispen::app {
const std::vector<std::string>& ViewController::outletNames() {
#define CRISPEN_OUTLET_NAME(Type, name) #name,
  static const std::vector<std::string> names{CRISPEN_OUTLETS(CRISPEN_OUTLET_NAME)};
#undef CRISPEN_OUTLET_NAME
  return names;
}

ViewController::ViewController(MainWindow& view, AppState& state, exec::Shell& shell,
                               exec::ScriptRunner& scripts, Alerts& alerts, Clock& clock,
                               std::ostream& diagnostics, QObject* parent)
    : QObject(parent),
      state_(state),
      shell_(shell),
      scripts_(scripts),
      alerts_(alerts),
      clock_(clock),
      diagnostics_(diagnostics),
      service_({shell, scripts, posixDisk_, clock, override::BackupStore::defaultRoot(), {}}) {
  Ui::MainWindow& ui = view.ui();
#define CRISPEN_BIND_OUTLET(Type, name) name = Type(ui.name);
  CRISPEN_OUTLETS(CRISPEN_BIND_OUTLET)
#undef CRISPEN_BIND_OUTLET
  initialSteps_ = osInfo.stringValue();
  collectFormTexts(view);
  languagePicker_ = ui.languagePicker;
  showLanguageInPicker();
  translateForm();
  if (texts::currentLanguage() != texts::Language::zh) osInfo.setStringValue(say(initialSteps_));
  connect(ui.languagePicker, &QComboBox::activated, this, &ViewController::languagePicked);

  const auto wire = [this](QAbstractButton* button, void (ViewController::*action)()) {
    connect(button, &QAbstractButton::clicked, this, action);
  };
  wire(ui.sipOpenBtn, &ViewController::sipOpenAct);
  wire(ui.openHidpiBtn, &ViewController::openHidpiAct);
  wire(ui.openDrBtn, &ViewController::openDrAct);
  wire(ui.delScernBtn, &ViewController::delBtnAct);
  wire(ui.addScernBtn, &ViewController::addResolving);
  wire(ui.restoreBtn, &ViewController::restoreAct);
  wire(ui.recoveryBtn, &ViewController::recoveryAct);
  wire(ui.reinstallBtn, &ViewController::reinstallAct);
  wire(ui.useModeBtn, &ViewController::useModeAct);
  connect(ui.keepModeBox, &QAbstractButton::toggled, this, &ViewController::keepModeToggled);
  trialTimer_.setObjectName(QStringLiteral("trialTimer"));
  trialTimer_.setSingleShot(true);
  connect(&trialTimer_, &QTimer::timeout, this, &ViewController::trialTick);
  connect(ui.displayPicker, &QComboBox::activated, this, &ViewController::displayChosen);
  connect(ui.presetPicker, &QComboBox::activated, this, &ViewController::presetChosen);
  // Wrapped texts set before the window was laid out are measured again.
  connect(&view, &MainWindow::shown, this, [this] {
    displayNote.fitWindowToText();
    modeHint.fitWindowToText();
    restartNote.fitWindowToText();
  });
  // The hints follow what is being typed, not only what is listed.
  connect(ui.xx, &QLineEdit::textChanged, this, &ViewController::showModes);
  connect(ui.yy, &QLineEdit::textChanged, this, &ViewController::showModes);
}

void ViewController::viewDidLoad() {
  showPlaceholders();
  // A run that ended between its record and its check left the record
  // pending: the disk says how it ended.
  if (!service_.settle()) diagnose("could not settle " + service_.backups().manifestPath());
  checkOSinfo();
  // The modes came with the probe's snapshot (asked only from 10.15, where
  // system_profiler answers in JSON).
  modes_ = snapshot_.modes;
  if (modes_.result == displays::ModesResult::unavailable) {
    diagnose(std::string(displays::kCurrentModesCommand) + ": no answer (status " +
             std::to_string(modes_.status) + ")");
  }
  paintingRefresh_ = true;
  showRestartNote();
  paintingRefresh_ = false;
}

bool ViewController::executeAppleScript(const std::string& code) {
  return scripts_.executeAppleScript(code);
}

exec::ShellResult ViewController::syncShell(
    const std::string& shellPath, const std::optional<std::vector<std::string>>& arguments) {
  return shell_.syncShell(shellPath, arguments);
}

exec::ShellResult ViewController::syncShell(const std::string& command) {
  return shell_.syncShell(command);
}

void ViewController::messageBox(const std::string& text, const std::string& messageText,
                                const std::string& btnText) {
  alerts_.messageBox(text, messageText, btnText);
}

void ViewController::appendLog(const std::string& text) { osInfo.appendString(text); }

void ViewController::begin() { osInfo.setStringValue(""); }

void ViewController::waiting() {
  appendLog(std::string(say(override::safety_texts::kWaitingForOtherRun)) + "\n");
  osInfo.display();
}

void ViewController::diagnose(const std::string& line) {
  diagnostics_ << line << '\n' << std::flush;
}

}  // namespace crispen::app
