#include <gtest/gtest.h>

#include "override/scale_resolution.h"
#include "support/core_support.h"
#include "support/doubles.h"

namespace crispen::testkit {
namespace {

struct EntryCase {
  std::string resolution;
  std::string entryText;  // the middle line after the nine spaces
  std::uint32_t width, height;
};

class ScaleResolutionTest : public ::testing::Test {
 protected:
  void SetUp() override { h.shell.fallback = &posix; }
  PosixShell posix;
  Harness h;
};

// The real printf | xxd -r -p | base64, and the record it must encode.
TEST_F(ScaleResolutionTest, EachResolutionBecomesItsSixteenByteRecord) {
  const std::vector<EntryCase> cases = {
      {"1920x1080", "AAAHgAAABDgAAAABACAAAA==", 1920, 1080},
      {"2560x1440", "AAAKAAAABaAAAAABACAAAA==", 2560, 1440},
      {"1280x800", "AAAFAAAAAyAAAAABACAAAA==", 1280, 800},
      {"3840x2160", "AAAPAAAACHAAAAABACAAAA==", 3840, 2160},
      {"1x1", "AAAAAQAAAAEAAAABACAAAA==", 1, 1},
      // printf would read 01920 as octal; the width must stay 1920.
      {"01920x01080", "AAAHgAAABDgAAAABACAAAA==", 1920, 1080},
      {"0x00", "AAAAAAAAAAAAAAABACAAAA==", 0, 0},
      {"4294967295x4294967295", "//////////8AAAABACAAAA==", 4294967295u, 4294967295u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    const std::string element = h.controller.scaleResolutionData(c.resolution);
    const std::string open = "         <data>\n";
    const std::string close = "         </data>\n";
    ASSERT_EQ(element.rfind(open, 0), 0u);
    ASSERT_GE(element.size(), open.size() + close.size());
    ASSERT_EQ(element.substr(element.size() - close.size()), close);
    const std::string middle =
        element.substr(open.size(), element.size() - open.size() - close.size());
    const std::string nine = "         ";
    ASSERT_EQ(middle.rfind(nine, 0), 0u);
    ASSERT_EQ(middle.back(), '\n');
    const std::string entry = middle.substr(nine.size(), middle.size() - nine.size() - 1);
    EXPECT_EQ(entry, c.entryText);
    EXPECT_EQ(fromBase64(entry), record(c.width, c.height));
  }
}

TEST_F(ScaleResolutionTest, ElementIsThreeLinesIndentedByNineSpaces) {
  EXPECT_EQ(h.controller.scaleResolutionData("1920x1080"),
            "         <data>\n"
            "         AAAHgAAABDgAAAABACAAAA==\n"
            "         </data>\n");
}

TEST_F(ScaleResolutionTest, PrintsTheEntryCoreAloneAsDiagnostic) {
  h.diagnostics.str("");
  h.controller.scaleResolutionData("1920x1080");
  h.controller.scaleResolutionData("1x1");
  EXPECT_EQ(h.diagnostics.str(), "AAAHgAAABDg\nAAAAAQAAAAE\n");
}

TEST(ScaleResolutionFailure, SilentToolsStillGiveTheElementWithTheTailAlone) {
  Harness h;  // no fallback: every command answers (127, "")
  EXPECT_EQ(h.controller.scaleResolutionData("1920x1080"),
            "         <data>\n         AAAABACAAAA==\n         </data>\n");
}

}  // namespace
}  // namespace crispen::testkit
