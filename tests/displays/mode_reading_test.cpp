// Asking system_profiler under its time limit, and finding a display's mode
// in what it said.
#include "displays/mode_reading.h"

#include <gtest/gtest.h>

#include "exec/time_limit.h"
#include "support/core_support.h"

namespace crispen::displays {
namespace {

const std::string kCommand = currentModesScript();

std::string json(const std::string& displays) {
  return R"({"SPDisplaysDataType":[{"_name":"Apple M2 Max","spdisplays_ndrvs":[)" + displays +
         "]}]}";
}
std::string entry(const char* name, const char* vendor, const char* product, const char* pixels,
                  const char* looks) {
  return std::string(R"({"_name":")") + name + R"(","_spdisplays_display-vendor-id":")" + vendor +
         R"(","_spdisplays_display-product-id":")" + product + R"(","_spdisplays_pixels":")" +
         pixels + R"(","_spdisplays_resolution":")" + looks + R"( @ 60.00Hz"})";
}

TEST(ModeReading, ReadsOnlyATimelyWellFormedAnswer) {
  const std::string one = json(entry("LG HDR 4K", "1e6d", "5b9a", "3840 x 2160", "1920 x 1080"));
  const struct {
    exec::ShellResult answer;
    ModesResult result;
  } cases[] = {
      {{0, one, 0}, ModesResult::read},
      {{exec::kTimeLimitStatus, "", 0}, ModesResult::unavailable},
      {{1, one, 0}, ModesResult::unavailable},
      {{0, "Graphics/Displays:\n", 0}, ModesResult::unavailable},
      {{127, "", 2}, ModesResult::unavailable},
  };
  for (const auto& c : cases) {
    testkit::FakeShell shell;
    shell.commands[kCommand] = c.answer;
    const ModeReading r = readCurrentModes(shell);
    EXPECT_EQ(r.result, c.result) << c.answer.output;
    EXPECT_EQ(r.modes.size(), c.result == ModesResult::read ? 1u : 0u);
    EXPECT_EQ(r.status, c.answer.status);
    EXPECT_EQ(shell.calls.size(), 1u);
  }
}

TEST(ModeReading, FindsTheDisplayByItsIdsThenItsNameThenItsPlace) {
  const std::vector<CurrentMode> modes =
      currentModes(json(entry("DELL U2312HM", "10ac", "4073", "1920 x 1080", "1920 x 1080") + "," +
                        entry("DELL U2312HM", "10ac", "4073", "3840 x 2160", "1920 x 1080") + "," +
                        entry("LG HDR 4K", "1e6d", "5b9a", "3840 x 2160", "1920 x 1080") + "," +
                        entry("LG Ultra", "1e6d", "5b9b", "3440 x 1440", "3440 x 1440") + "," +
                        entry("Other name", "1e6d", "5b9b", "6880 x 2880", "3440 x 1440")));
  ASSERT_EQ(modes.size(), 5u);
  const auto display = [](const char* name, std::uint32_t vendor, std::uint32_t product) {
    Display d;
    d.name = name;
    d.vendorId = vendor;
    d.productId = product;
    return d;
  };
  const std::vector<Display> picker{
      display("LG HDR 4K", 0x1e6d, 0x5b9a),    display("DELL U2312HM", 0x10ac, 0x4073),
      display("DELL U2312HM", 0x10ac, 0x4073), display("Other name", 0x1e6d, 0x5b9b),
      display("Samsung", 0x4c2d, 0x7256),      display("Third of a pair", 0x10ac, 0x4073)};
  const auto backingOf = [&](std::size_t i) {
    const std::optional<CurrentMode> m = currentModeOf(modes, picker, i);
    return m ? m->backing.width : 0u;
  };
  EXPECT_EQ(backingOf(0), 3840u);  // the only one with its IDs
  EXPECT_EQ(backingOf(1), 1920u);  // two units of one model: in order
  EXPECT_EQ(backingOf(2), 3840u);
  EXPECT_EQ(backingOf(3), 6880u);  // shared IDs, told by the name
  EXPECT_EQ(backingOf(4), 0u);     // not in the reading
  EXPECT_EQ(backingOf(5), 0u);     // shares the IDs, not the name
  EXPECT_EQ(backingOf(6), 0u);     // no such display
}

}  // namespace
}  // namespace crispen::displays
