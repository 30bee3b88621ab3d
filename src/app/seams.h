// The two seams of the window controller that are not about processes.
#pragma once

#include <ctime>
#include <string>

#include "exec/clock.h"

namespace crispen::app {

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
};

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
