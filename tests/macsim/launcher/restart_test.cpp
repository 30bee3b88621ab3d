// A restart: --keep starts on the disk the last run left, the window server
// reads the overrides then (not while the run that installed them lasts),
// the chosen mode runs when it is offered, and the system files come back
// with their modes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "displays/current_modes.h"
#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

constexpr const char* kFolder =
    "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-1e6d";
const std::string kHost =
    "product-version = 15.1\narchitecture = apple-silicon\nsip = enabled\n"
    "authorization = allow\n"
    "display = apple-silicon manufacturer=GSM product=0x5b10 name=\"LG 4K\" native=3840x2160\n";

// An override for the display with the records 3840x2160 and 5120x2880.
const char* kOverride =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>DisplayPixelDimensions</key>\n\t<data>AAAPAAAACHA=</data>\n"
    "\t<key>DisplayProductID</key>\n\t<integer>23312</integer>\n"
    "\t<key>DisplayVendorID</key>\n\t<integer>7789</integer>\n"
    "\t<key>scale-resolutions</key>\n\t<array>\n"
    "\t\t<data>AAAPAAAACHAAAAABACAAAA==</data>\n\t\t<data>AAAUAAAAC0AAAAABACAAAA==</data>\n"
    "\t</array>\n</dict>\n</plist>\n";

std::vector<displays::CurrentMode> current(const SimulatedMac& mac,
                                           const std::vector<std::string>& launcherArgs) {
  const ShellResult r =
      mac.launch(launcherArgs, {"/usr/sbin/system_profiler", "SPDisplaysDataType", "-json"});
  EXPECT_EQ(r.status, 0) << r.output;
  return displays::currentModes(r.output);
}

int modeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(Restart, TheOverrideInstalledInOneRunTakesEffectAtTheNextKeptStart) {
  SimulatedMac mac(kHost);
  const fs::path file = mac.work() / "override.plist";
  std::ofstream(file) << kOverride;
  // The run that installs it: the window server booted before, so nothing
  // changes yet.
  const ShellResult install =
      mac.launch({}, {"/bin/sh", "-c",
                      std::string("sudo mkdir -p ") + kFolder + " && sudo cp \"$1\" " + kFolder +
                          "/DisplayProductID-5b10 && system_profiler SPDisplaysDataType -json",
                      "sh", file.string()});
  ASSERT_EQ(install.status, 0) << install.output;
  auto modes = displays::currentModes(install.output);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_FALSE(displays::hidpiInUse(modes[0]));

  // The restart with the mode chosen in System Settings.
  modes = current(mac, {"--keep", "--mode", "looks-like 1920x1080"});
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_TRUE(displays::hidpiInUse(modes[0]));
  EXPECT_EQ(modes[0].looksLike, (displays::Size{1920, 1080}));
  EXPECT_EQ(modes[0].backing, (displays::Size{3840, 2160}));
  const std::string list = mac.launch({"--list-modes"}, {}).output;
  EXPECT_NE(
      list.find("offered 2560x1440 5120x2880 HiDPI\ncurrent 1920x1080 3840x2160 HiDPI 60Hz\n"),
      std::string::npos)
      << list;

  // A mode nothing offers: native. The host's own mode line counts too.
  modes = current(mac, {"--keep", "--mode", "1:looks-like 1600x900"});
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0].looksLike, (displays::Size{3840, 2160}));

  // Without --keep the disk starts afresh: the override is gone.
  modes = current(mac, {"--mode", "looks-like 1920x1080"});
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_FALSE(displays::hidpiInUse(modes[0]));
  EXPECT_FALSE(fs::exists(mac.onDisk(kFolder)));
}

TEST(Restart, KeptStartsLeaveTheSystemVersionFileReadableNotExecutable) {
  for (const auto& [sip, expected] : {std::pair<const char*, int>{"enabled", 0444},
                                      std::pair<const char*, int>{"disabled", 0644}}) {
    SCOPED_TRACE(sip);
    SimulatedMac mac(std::string("product-version = 10.14.6\nsip = ") + sip + "\n");
    mac.prepare();
    const fs::path plist = mac.onDisk("/System/Library/CoreServices/SystemVersion.plist");
    EXPECT_EQ(modeOf(plist), expected);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(mac.launch({"--keep", "--prepare"}, {}).status, 0);
      EXPECT_EQ(modeOf(plist), expected);
    }
  }
}

TEST(Restart, ModeChoicesThatCannotApplyAreRefused) {
  SimulatedMac mac(kHost);
  for (const char* mode : {"2:native", "looks-like 1920", "0:native", "looks-like 0x0"}) {
    EXPECT_EQ(mac.launch({"--mode", mode, "--prepare"}, {}).status, 2) << mode;
    EXPECT_FALSE(fs::exists(mac.state())) << mode;
  }
  SimulatedMac none("product-version = 10.14.6\n");
  EXPECT_EQ(none.launch({"--list-modes"}, {}).status, 2);
}

}  // namespace
}  // namespace crispen::testkit
