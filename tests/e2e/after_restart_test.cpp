// After the restart, in macsim: the real program installs on sequoia, the
// simulated Mac starts again on the disk it left (--keep) with the user's
// chosen mode, the window server reads what is there, and the window says
// what became of the install. Each run leaves a screenshot in its work
// directory (restart.png).
#include <gtest/gtest.h>

#include <fstream>

#include "exec/shell.h"
#include "override/status_texts.h"
#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

namespace texts = override::status_texts;

constexpr const char* kFile =
    "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-1e6d/DisplayProductID-5b10";
const std::vector<std::string> kRestart{"--keep", "--mode", "looks-like 1920x1080"};
const std::string kShot = "/tmp/restart.png";

std::string note(const DriveResult& d) {
  return d.last()["widgets"].toObject()["restartNote"].toString().toStdString();
}
bool reinstallOffered(const DriveResult& d) {
  return !d.last()["hidden"].toObject()["reinstallBtn"].toBool();
}

// sequoia after the walkthrough installed the modes that look like
// 1920x1080 and 2560x1440 for its first external display; the installed
// bytes.
std::string installOnSequoia(const SimulatedMac& mac) {
  const DriveResult d = mac.drive({"--walkthrough"}, {"--answer", "allow"});
  EXPECT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  const std::string bytes = readFile(mac.onDisk(kFile));
  EXPECT_FALSE(bytes.empty());
  return bytes;
}

std::string modesOffered(const SimulatedMac& mac) {
  exec::PosixShell shell;
  return shell
      .syncShell(MACSIM_LAUNCHER,
                 std::vector<std::string>{"--host", std::string(MACSIM_HOSTS) + "/sequoia.host",
                                          "--state", mac.state().string(), "--list-modes"})
      .output;
}

void keepShot(const SimulatedMac& mac) {
  std::error_code ec;
  fs::copy_file(mac.onDisk(kShot), mac.work() / "restart.png", fs::copy_options::overwrite_existing,
                ec);
  EXPECT_FALSE(ec) << ec.message();
}

TEST(AfterTheRestart, TheInstalledModeChosenShowsHiDpiInUse) {
  auto mac = SimulatedMac::shipped("sequoia");
  installOnSequoia(mac);
  const DriveResult d = mac.drive({"wait:200", "shot:" + kShot}, kRestart);
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  EXPECT_EQ(note(d), "在用 HiDPI：看起来像 1920×1080");
  EXPECT_FALSE(d.last()["hidden"].toObject()["restartNote"].toBool());
  EXPECT_FALSE(reinstallOffered(d));
  EXPECT_NE(modesOffered(mac).find("current 1920x1080 3840x2160 HiDPI"), std::string::npos);
  keepShot(mac);
}

TEST(AfterTheRestart, AFileRemovedBetweenTheRunsIsPutBackByteForByte) {
  auto mac = SimulatedMac::shipped("sequoia");
  const std::string installed = installOnSequoia(mac);
  fs::remove(mac.onDisk(kFile));
  const DriveResult d = mac.drive({"wait:200", "shot:" + kShot}, kRestart);
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_EQ(note(d), std::string(texts::kMissingHead) + texts::kReinstallTail);
  EXPECT_TRUE(reinstallOffered(d));
  keepShot(mac);

  const DriveResult again = mac.drive(
      {"click:reinstallBtn"}, {"--keep", "--mode", "looks-like 1920x1080", "--answer", "allow"});
  ASSERT_EQ(again.status, 0) << again.stdoutText;
  EXPECT_TRUE(again.alerts.empty()) << again.stdoutText;
  EXPECT_EQ(readFile(mac.onDisk(kFile)), installed);
  // Installed again, not yet read by the window server: the restart first.
  EXPECT_EQ(note(again), "重启后生效：配置文件已安装，重启电脑后在这里选择 HiDPI 模式。");
  EXPECT_FALSE(reinstallOffered(again));
  // The next start reads it.
  const DriveResult restarted = mac.drive({}, kRestart);
  EXPECT_EQ(note(restarted), "在用 HiDPI：看起来像 1920×1080");
}

TEST(AfterTheRestart, ADamagedFileOffersNoHiDpiModeAndTheWindowSaysSo) {
  auto mac = SimulatedMac::shipped("sequoia");
  const std::string installed = installOnSequoia(mac);
  fs::remove(mac.onDisk(kFile));
  std::ofstream(mac.onDisk(kFile), std::ios::binary) << installed.substr(0, installed.size() / 2);
  const DriveResult d = mac.drive({"wait:200", "shot:" + kShot}, kRestart);
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_EQ(modesOffered(mac).find("HiDPI"), std::string::npos) << modesOffered(mac);
  EXPECT_EQ(note(d), std::string(texts::kDamagedHead) + texts::kReinstallTail);
  EXPECT_TRUE(reinstallOffered(d));
  keepShot(mac);
}

}  // namespace
}  // namespace crispen::testkit
