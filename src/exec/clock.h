// The current time: the activity log's time line, the install record and
// the backup folders' names. Tests substitute a fixed clock.
#pragma once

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

}  // namespace crispen::exec
