#include "override/scale_resolution.h"

#include <gtest/gtest.h>

#include "support/core_support.h"

namespace crispen::testkit {
namespace {

TEST(ScaleResolutionCommand, HandsPrintfTheNumbersWithoutLeadingZeros) {
  EXPECT_EQ(override::entryCommand("1920x1080"),
            "printf '%08x %08x' 1920 1080 | xxd -r -p | base64");
  EXPECT_EQ(override::entryCommand("01920x0800"),
            "printf '%08x %08x' 1920 800 | xxd -r -p | base64");
  EXPECT_EQ(override::entryCommand("000x0"), "printf '%08x %08x' 0 0 | xxd -r -p | base64");
}

TEST(ScaleResolutionCommand, KeepsAnythingButDigitsAsData) {
  // The list admits only digits; should anything else arrive, it stays a
  // quoted word for the shell.
  EXPECT_EQ(override::printfNumber("1;reboot"), "'1;reboot'");
  EXPECT_EQ(override::printfNumber("$(id)"), "'$(id)'");
  EXPECT_EQ(override::printfNumber(""), "''");
  EXPECT_EQ(override::entryCommand("1920"), "printf '%08x %08x' 1920 '' | xxd -r -p | base64");
}

TEST(ScaleResolutionCore, DropsPaddingAndTrims) {
  EXPECT_EQ(override::entryCore("AAAHgAAABDg=\n"), "AAAHgAAABDg");
  EXPECT_EQ(override::entryCore(" \tAAAAAQAAAAE=\r\n"), "AAAAAQAAAAE");
  EXPECT_EQ(override::entryCore(""), "");
}

}  // namespace
}  // namespace crispen::testkit
