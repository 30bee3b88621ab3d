#include "override/scale_resolution.h"

#include <gtest/gtest.h>

#include "displays/base64.h"
#include "support/core_support.h"

namespace crispen::testkit {
namespace {

using override::entryCore;

// The text a Mac's `printf '%08x %08x' W H | xxd -r -p | base64` gives,
// without its "=", and the record the whole entry decodes to.
TEST(ScaleResolutionEntry, IsWhatTheMacsPipelinePrints) {
  struct Case {
    std::uint32_t width, height;
    const char* core;
  };
  const Case cases[] = {
      {1920, 1080, "AAAHgAAABDg"},     {2560, 1440, "AAAKAAAABaA"},
      {1280, 800, "AAAFAAAAAyA"},      {3840, 2160, "AAAPAAAACHA"},
      {1, 1, "AAAAAQAAAAE"},           {4294967295u, 4294967295u, "//////////8"},
      {0, 4294967295u, "AAAAAP////8"},
  };
  for (const Case& c : cases) {
    const std::string core = entryCore(c.width, c.height);
    EXPECT_EQ(core, c.core) << c.width << "x" << c.height;
    const auto decoded = displays::base64Decode(core + override::kEntryTail);
    ASSERT_TRUE(decoded) << core;
    const auto record = override::scaleRecord(c.width, c.height);
    EXPECT_EQ(*decoded, std::vector<std::uint8_t>(record.begin(), record.end()));
  }
}

TEST(ScaleResolutionEntry, RecordIsBigEndianSizeThenTheHiDpiPair) {
  EXPECT_EQ(override::scaleRecord(1920, 1080),
            (std::array<std::uint8_t, 16>{0x00, 0x00, 0x07, 0x80, 0x00, 0x00, 0x04, 0x38, 0x00,
                                          0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0x00}));
}

TEST(ScaleResolutionEntry, ElementIsThreeLinesIndentedByNine) {
  EXPECT_EQ(override::scaleResolutionData(1920, 1080),
            "         <data>\n         AAAHgAAABDgAAAABACAAAA==\n         </data>\n");
  EXPECT_EQ(override::scaleResolutionData(1, 1),
            "         <data>\n         AAAAAQAAAAEAAAABACAAAA==\n         </data>\n");
}

TEST(EdidBase64, IsOneUnbrokenLineAsAMacPrintsIt) {
  for (const EdidSample& e : edidSamples()) {
    const std::vector<std::uint8_t> bytes(e.bytes.begin(), e.bytes.end());
    const std::string line = override::base64Line(bytes);
    EXPECT_EQ(line, e.base64Line) << e.file;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << e.file;
  }
  EXPECT_EQ(override::base64Line({}), "\n");
}

}  // namespace
}  // namespace crispen::testkit
