// The running application: the one AppState, the production seams, the main
// window and its controller, put together in the order start-up needs.
#pragma once

#include <memory>

#include "app_delegate.h"
#include "app_state.h"
#include "main_window.h"
#include "script_runner.h"
#include "seams.h"
#include "shell.h"
#include "view_controller.h"

namespace crispen {

class Application {
 public:
  // Builds the window and its controller and runs viewDidLoad (the status
  // probe). Needs a QApplication.
  Application();

  MainWindow& window() { return window_; }
  ViewController& controller() { return *controller_; }
  AppState& state() { return state_; }
  void applicationDidFinishLaunching() { delegate_.applicationDidFinishLaunching(); }

 private:
  AppState state_;
  PosixShell shell_;
  OsascriptRunner scripts_{shell_};
  QtAlerts alerts_;
  SystemClock clock_;
  AppDelegate delegate_;
  MainWindow window_;
  std::unique_ptr<ViewController> controller_;
};

}  // namespace crispen
