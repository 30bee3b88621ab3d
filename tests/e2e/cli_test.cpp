// crispenctl on simulated Macs: the real binary in macsim, its results read
// back from the simulated disk and compared with what the window installs
// for the same choice.
#include <gtest/gtest.h>

#include <filesystem>

#include "crispenctl_run.h"
#include "override/override_texts.h"
#include "override/safety_texts.h"

namespace crispen::testkit {
namespace {

constexpr const char* kLibraryOverrides = "/Library/Displays/Contents/Resources/Overrides";
constexpr const char* kSystemOverrides = "/System/Library/Displays/Contents/Resources/Overrides";
constexpr const char* k1920x1080 = "AAAHgAAABDgAAAABACAAAA==";
constexpr const char* k2560x1440 = "AAAKAAAABaAAAAABACAAAA==";
constexpr const char* kUltraFine = "/DisplayVendorID-1e6d/DisplayProductID-5b10";
constexpr const char* kDell = "/DisplayVendorID-10ac/DisplayProductID-4073";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The window's facts after the restart, from the command line: installed,
// then started again with the mode chosen, then with the file gone.
TEST(CliSequoia, StatusAndDisplaysTellWhatBecameOfTheInstallAfterTheRestart) {
  auto mac = SimulatedMac::shipped("sequoia");
  ASSERT_EQ(ctl(mac, {"install", "--display", "1", "--looks-like", "1920x1080", "--yes"},
                {"--answer", "allow"})
                .status,
            0);
  const std::vector<std::string> restart{"--mode", "looks-like 1920x1080"};
  const CtlRun status = ctl(mac, {"status", "--json"}, restart);
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_TRUE(has(status.out, "\"currentModes\": \"read\"")) << status.out;
  EXPECT_TRUE(has(status.out, "\"hidpiInUse\": true")) << status.out;
  EXPECT_TRUE(has(status.out, "\"note\": \"在用 HiDPI：看起来像 1920×1080\"")) << status.out;
  const CtlRun text = ctl(mac, {"displays"}, restart);
  EXPECT_TRUE(has(text.out, "    重启后：在用 HiDPI：看起来像 1920×1080\n")) << text.out;

  fs::remove(mac.onDisk(std::string(kLibraryOverrides) + kUltraFine));
  const CtlRun gone = ctl(mac, {"displays", "--json"}, restart);
  EXPECT_TRUE(has(gone.out, "\"state\": \"missing\"")) << gone.out;
  EXPECT_TRUE(has(gone.out, "\"reinstall\": true")) << gone.out;
}

TEST(CliSequoia, LooksLikeInstallsTheWindowsBytesAndRestoreUndoesIt) {
  auto window = SimulatedMac::shipped("sequoia");
  const DriveResult d = window.drive(
      {"xx=3840", "yy=2160", "click:addScernBtn", "click:openHidpiBtn"}, {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  const std::string windowFile =
      readFile(window.onDisk(std::string(kLibraryOverrides) + kUltraFine));
  ASSERT_FALSE(windowFile.empty()) << d.stdoutText;

  auto mac = SimulatedMac::shipped("sequoia");
  const CtlRun r = ctl(mac, {"install", "--display", "1", "--looks-like", "1920x1080", "--yes"},
                       {"--answer", "allow"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const fs::path installed = mac.onDisk(std::string(kLibraryOverrides) + kUltraFine);
  EXPECT_EQ(readFile(installed), windowFile);
  EXPECT_TRUE(has(r.out, override::kInstalled)) << r.out;

  const CtlRun listed = ctl(mac, {"displays", "--json"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_TRUE(has(listed.out, "\"state\": \"matches\"")) << listed.out;

  const CtlRun restored =
      ctl(mac, {"restore", "--display", "ultrafine", "--yes"}, {"--answer", "allow"});
  EXPECT_EQ(restored.status, 0) << restored.out << restored.err;
  EXPECT_FALSE(fs::exists(installed));
}

TEST(CliSequoia, DryRunChangesNothingAndTheDeniedPromptIsCancelled) {
  auto mac = SimulatedMac::shipped("sequoia");
  const CtlRun dry =
      ctl(mac, {"install", "--display", "lg ultra", "--looks-like", "1920x1080", "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_TRUE(has(dry.out, "/tmp/crispen-XXXXXX/DisplayVendorID-1e6d")) << dry.out;
  EXPECT_FALSE(fs::exists(mac.onDisk(std::string(kLibraryOverrides) + "/DisplayVendorID-1e6d")));

  const CtlRun denied =
      ctl(mac, {"install", "--display", "1", "--mode", "3840x2160", "--yes"}, {"--answer", "deny"});
  EXPECT_EQ(denied.status, 3) << denied.out << denied.err;
  EXPECT_TRUE(has(denied.err, override::safety_texts::kInstallCancelledBody)) << denied.err;
  EXPECT_FALSE(fs::exists(mac.onDisk(std::string(kLibraryOverrides) + kUltraFine)));

  // No terminal in the launcher's run: without --yes nothing is asked.
  const CtlRun unasked = ctl(mac, {"install", "--display", "1", "--mode", "3840x2160"});
  EXPECT_EQ(unasked.status, 4) << unasked.err;
}

TEST(CliMojaveTwo, InstallsOnIntelAndTellsTwoUnitsOfOneModelApart) {
  auto mac = SimulatedMac::shipped("mojave-two");
  const CtlRun ambiguous = ctl(mac, {"install", "--display", "10ac:4073", "--mode", "1920x1080"});
  EXPECT_EQ(ambiguous.status, 2);
  EXPECT_TRUE(has(ambiguous.err, "匹配多台显示器")) << ambiguous.err;
  const CtlRun none = ctl(mac, {"install", "--display", "odyssey", "--mode", "1920x1080"});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(has(none.err, "没有与“odyssey”匹配的显示器")) << none.err;

  const CtlRun r =
      ctl(mac, {"install", "--display", "2", "--mode", "1920x1080", "--mode", "2560x1440", "--yes"},
          {"--answer", "allow"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(readFile(mac.onDisk(std::string(kSystemOverrides) + kDell)),
            expectedOverride(manifestEntry("DEL-4073-128.bin"), {k1920x1080, k2560x1440}));
  const CtlRun backups = ctl(mac, {"backups", "--json"});
  EXPECT_TRUE(has(backups.out, std::string(kSystemOverrides) + kDell)) << backups.out;
}

TEST(CliDefault, RefusesWhileDisplayResolutionIsOff) {
  auto mac = SimulatedMac::shipped("default");
  const CtlRun status = ctl(mac, {"status"});
  EXPECT_EQ(status.status, 0);
  EXPECT_TRUE(has(status.out, "DisplayResolution：未开启")) << status.out;
  const CtlRun r = ctl(mac, {"install", "--display", "1", "--mode", "1920x1080", "--yes"},
                       {"--answer", "allow"});
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(has(r.err, override::kDrOffBody)) << r.err;
}

}  // namespace
}  // namespace crispen::testkit
