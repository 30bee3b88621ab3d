// The chip's HiDPI limit from the registry to the restart, on a base M1
// (6144 pixels wide, so looks like 3072 at most) with one 4K display: the
// window and crispenctl warn about a mode past it, both still install what
// was asked for, and after the restart the window server offers only the
// modes the chip can draw.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <sstream>

#include "crispenctl_run.h"
#include "displays/current_modes.h"
#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

constexpr const char* kFile =
    "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-1e6d/DisplayProductID-5b10";
// The scale-resolution records of 5120x2880 and 6400x3600, in base64.
constexpr const char* k5120x2880 = "AAAUAAAAC0AAAAABACAAAA==";
constexpr const char* k6400x3600 = "AAAZAAAADhAAAAABACAAAA==";
constexpr const char* kPastLimit =
    "本机芯片的HiDPI上限为 6144 像素宽（看起来像 3072），此模式重启后不会出现。";
constexpr const char* kScreenshot = "/tmp/chip-limit.png";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The HiDPI modes the window server offered the display at the last start,
// as the launcher's --list-modes prints them ("offered 2560x1440 5120x2880
// HiDPI"); the display's own lower modes are left out.
std::vector<std::string> offeredHidpi(const SimulatedMac& mac) {
  const ShellResult r = mac.launch({"--list-modes"}, {});
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<std::string> out;
  std::istringstream in(r.output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("offered ", 0) == 0 && has(line, " HiDPI")) out.push_back(line);
  }
  return out;
}

// The display's current mode after a restart with `mode` chosen.
displays::CurrentMode restartWith(const SimulatedMac& mac, const std::string& mode) {
  const ShellResult r = mac.launch({"--keep", "--mode", mode},
                                   {"/usr/sbin/system_profiler", "SPDisplaysDataType", "-json"});
  EXPECT_EQ(r.status, 0) << r.output;
  const auto modes = displays::currentModes(r.output);
  EXPECT_EQ(modes.size(), 1u) << r.output;
  return modes.empty() ? displays::CurrentMode{} : modes.front();
}

TEST(ChipLimitM1, TheWindowHintsPastTheLimitAndTheRestartOffersOnlyWhatFits) {
  auto mac = SimulatedMac::shipped("sequoia-m1");
  const DriveResult d = mac.drive({"xx=5120", "yy=2880", "click:addScernBtn", "read:提示",
                                   "xx=6400", "yy=3600", "click:addScernBtn", "read:提示", "state",
                                   std::string("shot:") + kScreenshot, "click:openHidpiBtn"},
                                  {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;

  // 5120x2880 fits: no hint. 6400x3600 is listed all the same, with one.
  ASSERT_EQ(d.reads.size(), 2u) << d.stdoutText;
  EXPECT_FALSE(d.reads[0].visible) << d.reads[0].text;
  EXPECT_TRUE(d.reads[1].visible);
  EXPECT_EQ(d.reads[1].text, std::string("6400×3600 看起来像 3200×1800：") + kPastLimit);
  ASSERT_EQ(d.states.size(), 2u);
  const QJsonObject listed = d.states.front();
  EXPECT_EQ(listed["state"].toObject()["scernList"].toArray(),
            (QJsonArray{"5120x2880", "6400x3600"}));
  const std::string picture = listed["widgets"].toObject()["modePicture"].toString().toStdString();
  EXPECT_TRUE(has(picture, "本机芯片的HiDPI上限为看起来像 3072 像素宽。")) << picture;
  // The presets past the limit are marked, those within it are not.
  std::vector<std::string> presets;
  for (const auto& v : listed["pickers"].toObject()["presetPicker"].toObject()["items"].toArray()) {
    presets.push_back(v.toString().toStdString());
  }
  EXPECT_NE(std::find(presets.begin(), presets.end(), "看起来像 2560×1440（5120×2880）"),
            presets.end());
  EXPECT_NE(std::find(presets.begin(), presets.end(),
                      "看起来像 3840×2159（7680×4318）（超出本机芯片上限）"),
            presets.end());
  const std::string shot = readFile(mac.onDisk(kScreenshot));
  EXPECT_EQ(shot.substr(0, 8), "\x89PNG\r\n\x1a\n");

  // A hint never refuses: both records are installed.
  const std::string file = readFile(mac.onDisk(kFile));
  EXPECT_TRUE(has(file, k5120x2880)) << file;
  EXPECT_TRUE(has(file, k6400x3600)) << file;

  // After the restart the chip draws the one that fits and not the other.
  const displays::CurrentMode fits = restartWith(mac, "looks-like 2560x1440");
  EXPECT_TRUE(displays::hidpiInUse(fits));
  EXPECT_EQ(fits.looksLike, (displays::Size{2560, 1440}));
  EXPECT_EQ(fits.backing, (displays::Size{5120, 2880}));
  EXPECT_EQ(offeredHidpi(mac), std::vector<std::string>{"offered 2560x1440 5120x2880 HiDPI"});
  const displays::CurrentMode past = restartWith(mac, "looks-like 3200x1800");
  EXPECT_FALSE(displays::hidpiInUse(past));
  EXPECT_EQ(past.looksLike, (displays::Size{3840, 2160}));
}

TEST(ChipLimitM1, CrispenctlRefusesALooksLikePastTheLimitUnlessForced) {
  auto mac = SimulatedMac::shipped("sequoia-m1");
  const std::vector<std::string> install{"install",      "--display", "1",
                                         "--looks-like", "3200x1800", "--yes"};
  const CtlRun refused = ctl(mac, install, {"--answer", "allow"});
  EXPECT_EQ(refused.status, 4) << refused.out << refused.err;
  EXPECT_TRUE(has(refused.err, kPastLimit)) << refused.err;
  EXPECT_FALSE(fs::exists(mac.onDisk(kFile)));

  std::vector<std::string> forced = install;
  forced.push_back("--force");
  const CtlRun done = ctl(mac, forced, {"--answer", "allow"});
  ASSERT_EQ(done.status, 0) << done.out << done.err;
  EXPECT_TRUE(has(done.err, kPastLimit)) << done.err;
  EXPECT_TRUE(has(readFile(mac.onDisk(kFile)), k6400x3600));

  // Installed as asked, and still never offered after the restart.
  EXPECT_FALSE(displays::hidpiInUse(restartWith(mac, "looks-like 3200x1800")));
  EXPECT_TRUE(offeredHidpi(mac).empty());
}

}  // namespace
}  // namespace crispen::testkit
