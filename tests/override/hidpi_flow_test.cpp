#include "override/hidpi_flow.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <array>
#include <filesystem>
#include <set>

#include "support/core_support.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;
using exec::PosixShell;

TEST(LogTime, LocalDateAndTimeOnTheTwentyFourHourClock) {
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
  EXPECT_EQ(override::logTime(1709773502), "2024年03月07日 09时05分02秒");
  EXPECT_EQ(override::logTime(1709773502 + 12 * 3600), "2024年03月07日 21时05分02秒");
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  EXPECT_EQ(override::logTime(1709773502), "2024年03月07日 01时05分02秒");
  EXPECT_EQ(override::logTime(0), "1970年01月01日 00时00分00秒");
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
}

}  // namespace
}  // namespace crispen::testkit
