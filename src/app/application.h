// The running application: the one AppState, the production seams, the main
// window and its controller, put together in the order start-up needs.
#pragma once

#include <iostream>
#include <memory>

#include "app/app_delegate.h"
#include "app/app_state.h"
#include "app/language_memory.h"
#include "app/main_window.h"
#include "app/seams.h"
#include "app/view_controller.h"
#include "displays/window_server.h"
#include "exec/clock.h"
#include "exec/script_runner.h"
#include "exec/shell.h"
#include "service/service.h"

namespace crispen::app {

class Application {
 public:
  // Builds the window and its controller. Alerts go to `alerts` when given
  // (a driver that reports them instead of waiting for a person), else to
  // message boxes; diagnostics to `diagnostics`. Needs a QApplication.
  // The language is chosen first (startLanguage: the user's earlier pick in
  // the settings, else the preferred languages), and the picker's choice
  // goes to the same settings.
  explicit Application(Alerts* alerts = nullptr, std::ostream& diagnostics = std::cout);

  // Runs viewDidLoad: the status probe fills the window.
  void load() { controller_->viewDidLoad(); }

  MainWindow& window() { return window_; }
  ViewController& controller() { return *controller_; }
  AppState& state() { return state_; }
  void applicationDidFinishLaunching() { delegate_.applicationDidFinishLaunching(); }

 private:
  AppState state_;
  exec::PosixShell shell_;
  // This Mac's window server (none known: no mode switch) and the clock a
  // trial counts down on.
  std::unique_ptr<displays::WindowServer> windowServer_;
  exec::SystemSteadyClock steadyClock_;
  // The first probe's commands, running while the rest is built.
  std::unique_ptr<service::EarlyRead> earlyRead_;
  SettingsLanguageMemory languageMemory_;
  // Set before the window is made: its texts are in this language from the
  // start.
  texts::Language startLanguage_;
  exec::OsascriptRunner scripts_{shell_};
  QtAlerts messageBoxes_;
  SystemClock clock_;
  AppDelegate delegate_;
  MainWindow window_;
  std::unique_ptr<ViewController> controller_;
};

}  // namespace crispen::app
