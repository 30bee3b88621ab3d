// The current time: the activity log's time line, the install record and
// the backup folders' names. Tests substitute a fixed clock.
#pragma once

#include <chrono>
#include <ctime>

namespace crispen::exec {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::time_t now() = 0;
};

class SystemClock final : public Clock {
 public:
  std::time_t now() override { return std::time(nullptr); }
};

// Elapsed time, for what waits or counts down: the trial of a display mode,
// the quiet time after a display comes back. Never goes back; tests
// substitute a clock they move by hand.
class SteadyClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~SteadyClock() = default;
  virtual TimePoint now() = 0;
};

class SystemSteadyClock final : public SteadyClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }
};

}  // namespace crispen::exec
