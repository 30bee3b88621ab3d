// The two seams of the window controller that are not about processes.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "exec/clock.h"

namespace crispen::app {

// An alert that is up while the program goes on (a countdown runs in its
// text). Destroying it takes it down without an answer.
class OpenAlert {
 public:
  virtual ~OpenAlert() = default;
  virtual void setMessageText(const std::string& messageText) = 0;
};

// Modal alerts. Production: a QMessageBox; tests record the calls.
class Alerts {
 public:
  virtual ~Alerts() = default;
  // Shows `text` as the headline, `messageText` as the body and one button
  // titled `btnText`; returns when the user has closed the alert.
  virtual void messageBox(const std::string& text, const std::string& messageText,
                          const std::string& btnText) = 0;
  // The same with two buttons; true when the user pressed `okText`, false
  // for `cancelText` (also the answer to Escape).
  virtual bool confirm(const std::string& text, const std::string& messageText,
                       const std::string& okText, const std::string& cancelText) = 0;
  // A two-button alert that does not wait for its answer: `answered(true)`
  // once `okText` is pressed, `answered(false)` for `cancelText`, Escape or
  // closing its window. Every implementation shows the same QMessageBox
  // (object name kOpenAlertName, buttons named by their titles), so that a
  // driver or a test presses its real buttons.
  virtual std::unique_ptr<OpenAlert> open(const std::string& text, const std::string& messageText,
                                          const std::string& okText, const std::string& cancelText,
                                          std::function<void(bool)> answered);
};

// The object name of the alert open() shows.
inline constexpr const char* kOpenAlertName = "openAlert";

// The current time, for the activity log: the core's seam.
using Clock = exec::Clock;
using SystemClock = exec::SystemClock;

class QtAlerts final : public Alerts {
 public:
  void messageBox(const std::string& text, const std::string& messageText,
                  const std::string& btnText) override;
  bool confirm(const std::string& text, const std::string& messageText, const std::string& okText,
               const std::string& cancelText) override;
};

}  // namespace crispen::app
