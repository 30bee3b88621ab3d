#include "override/hidpi_flow.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <array>
#include <filesystem>
#include <set>

#include "override/shell_words.h"
#include "support/core_support.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;
using exec::PosixShell;
using override::shellQuoted;

TEST(EdidConversion, TheHexIsDataForTheShellAndForPrintf) {
  EXPECT_EQ(override::edidCommand("00ff"), "printf '%s' '00ff' | xxd -r -p | base64");
  EXPECT_EQ(override::edidCommand("0'1"), "printf '%s' '0'\\''1' | xxd -r -p | base64");

  ScratchFolder dir;
  const std::string marker = dir.path() + "/ran";
  PosixShell shell;
  for (const std::string& text :
       std::vector<std::string>{"ab'cd", "%d%s\\n\\x41%%", "$(touch " + marker + ")",
                                "`touch " + marker + "`", "'; touch " + marker + "; '", "a\"b\\"}) {
    EXPECT_EQ(shell.syncShell("printf '%s' " + shellQuoted(text)).output, text);
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST(EdidConversion, RealEdidsBecomeWhatBase64Prints) {
  PosixShell shell;
  for (const char* file : {"AOC-2360-128.bin", "APP-9232-256.bin", "BOE-cb4-384.bin"}) {
    const auto& e = edidSample(file);
    EXPECT_EQ(shell.syncShell(override::edidCommand(e.hex)).output, e.base64Wrapped) << file;
  }
}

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
