// The real window, controller, shell runner and osascript runner doing the
// whole job in macsim: the stand-in tools answer, the privileged commands
// really run, and the installed file is read back from the simulated disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <fstream>
#include <regex>

#include "host.h"
#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

constexpr const char* kOverrides = "/System/Library/Displays/Contents/Resources/Overrides";
constexpr const char* kWindowServer = "/Library/Preferences/com.apple.windowserver.plist";
constexpr const char* kAdminLog = macsim::kAdminLogPath;

// The records of the two resolutions the tests add.
constexpr const char* k1920x1080 = "AAAHgAAABDgAAAABACAAAA==";
constexpr const char* k2560x1440 = "AAAKAAAABaAAAAABACAAAA==";

const std::vector<std::string> kAddTwoAndInstall{
    "xx=1920", "yy=1080",           "click:addScernBtn", "xx=2560",
    "yy=1440", "click:addScernBtn", "click:openHidpiBtn"};

std::string hostText(const std::string& lines) {
  return "description = e2e\nhostname = E2E-Mac\nproduct-version = 10.14.6\n"
         "product-build-version = 18G103\nsip = disabled\n"
         "display-resolution-enabled = true\n" +
         lines;
}

std::string widget(const DriveResult& d, const char* name) {
  return d.last()["widgets"].toObject()[name].toString().toStdString();
}
std::string image(const QJsonObject& state, const char* name) {
  return state["images"].toObject()[name].toString().toStdString();
}
std::vector<std::string> scernList(const QJsonObject& state) {
  std::vector<std::string> out;
  for (const auto& v : state["state"].toObject()["scernList"].toArray()) {
    out.push_back(v.toString().toStdString());
  }
  return out;
}
bool allControlsEnabled(const QJsonObject& state) {
  const QJsonObject e = state["enabled"].toObject();
  for (const char* n : {"openHidpiBtn", "addScernBtn", "delScernBtn", "xx", "yy"}) {
    if (!e[n].toBool()) return false;
  }
  return true;
}

// Every file below a directory of the simulated disk, as relative paths.
std::vector<std::string> filesBelow(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    out.push_back(fs::relative(it->path(), dir).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string installedPath(const QJsonObject& entry) {
  return std::string(kOverrides) + "/DisplayVendorID-" +
         entry["vendorHex"].toString().toStdString() + "/DisplayProductID-" +
         entry["productHex"].toString().toStdString();
}

const Alert kSipAlert{"错误提示", "SIP未关闭，请关闭后重试", "好的"};
// The host refuses the administrator prompt as a user who cancels it.
const Alert kInstallCancelled{"开启失败", "已取消管理员授权，未做任何改动", "好的"};
const std::string kSuccessTail =
    " ✌️ \n恭喜您，开启成功，重启计算机后生效！...";
const std::string kInstallingTail = " ✌️ \n准备安装配置文件到系统...";

TEST(FreshHost, PreferenceAbsentShowsRedAndTheSwitchTurnsItGreen) {
  auto mac = SimulatedMac::shipped("default");
  const DriveResult d = mac.drive({"state", "click:openDrBtn"}, {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  ASSERT_EQ(d.states.size(), 2u);
  const QJsonObject& before = d.states[0];
  EXPECT_EQ(before["widgets"].toObject()["drStatusLab"].toString().toStdString(), "未开启");
  EXPECT_EQ(image(before, "drImgBtn"), "red");
  EXPECT_FALSE(before["hidden"].toObject()["openDrBtn"].toBool());
  EXPECT_FALSE(before["state"].toObject()["dreOpen"].toBool());
  // The rest of the probe read the default host.
  EXPECT_EQ(widget(d, "hostNameLab"), "Crispen-Mac-mini\n");
  EXPECT_EQ(widget(d, "osVerLab"), "10.14.6（18G103） \n");
  EXPECT_EQ(widget(d, "sipStatusLab"), "已关闭");
  EXPECT_EQ(image(before, "sipImgBtn"), "green");

  const QJsonObject after = d.last();
  EXPECT_EQ(widget(d, "drStatusLab"), "已开启");
  EXPECT_EQ(image(after, "drImgBtn"), "green");
  EXPECT_NE(before["colors"].toObject()["drStatusLab"], after["colors"].toObject()["drStatusLab"]);
  EXPECT_TRUE(after["hidden"].toObject()["openDrBtn"].toBool());
  EXPECT_TRUE(after["state"].toObject()["dreOpen"].toBool());
  EXPECT_TRUE(d.alerts.empty());

  // The preference really was written, and the file kept its other key.
  EXPECT_EQ(plistBool(mac.onDisk(kWindowServer), "DisplayResolutionEnabled"), true);
  const auto keys = plistKeys(mac.onDisk(kWindowServer));
  EXPECT_NE(std::find(keys.begin(), keys.end(), "DisplaySets"), keys.end());
}

TEST(FreshHost, CancelledPromptLeavesTheSwitchRed) {
  // The default host asks; with no display and no answer the prompt is cancelled.
  auto mac = SimulatedMac::shipped("default");
  const DriveResult d = mac.drive({"click:openDrBtn"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_EQ(d.alerts, (std::vector<Alert>{{"错误提示", "打开 DisplayResolution 失败", "请重试"}}));
  EXPECT_EQ(widget(d, "drStatusLab"), "未开启");
  EXPECT_FALSE(d.last()["hidden"].toObject()["openDrBtn"].toBool());
  EXPECT_EQ(plistBool(mac.onDisk(kWindowServer), "DisplayResolutionEnabled"), std::nullopt);
}

TEST(SipEnabled, RefusesBeforeTouchingAnything) {
  auto mac = SimulatedMac::shipped("sip-enabled");
  const DriveResult d =
      mac.drive({"state", "xx=1920", "yy=1080", "click:addScernBtn", "click:openHidpiBtn"},
                {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_EQ(d.states[0]["widgets"].toObject()["sipStatusLab"].toString().toStdString(), "未关闭");
  EXPECT_EQ(image(d.states[0], "sipImgBtn"), "red");
  EXPECT_EQ(d.alerts, std::vector<Alert>{kSipAlert});
  EXPECT_TRUE(filesBelow(mac.onDisk(kOverrides)).empty());
  EXPECT_TRUE(filesBelow(mac.onDisk("/tmp")).empty());
  // The log still shows the list, not a run.
  EXPECT_EQ(widget(d, "osInfo").find("很高兴使用本工具"), std::string::npos);
  EXPECT_EQ(scernList(d.last()), std::vector<std::string>{"1920x1080"});
}

struct SuccessCase {
  const char* edid;
  int depth;
};

class FullSuccess : public ::testing::TestWithParam<SuccessCase> {};

TEST_P(FullSuccess, InstallsTheExactFileForTheRealEdid) {
  const SuccessCase c = GetParam();
  const QJsonObject entry = manifestEntry(c.edid);
  SimulatedMac mac(hostText("authorization = allow\ndisplay = " + std::string(c.edid) + " " +
                            std::to_string(c.depth) + "\n"));
  const DriveResult d = mac.drive(kAddTwoAndInstall);
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty());

  const QJsonObject st = d.last()["state"].toObject();
  EXPECT_EQ(st["DisplayVendorID"].toString(), QString::number(entry["vendorId"].toInt()));
  EXPECT_EQ(st["DisplayProductID"].toString(), QString::number(entry["productId"].toInt()));
  EXPECT_EQ(st["IODisplayEDID"].toString(), entry["hex"].toString());

  const fs::path installed = mac.onDisk(installedPath(entry));
  ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
  EXPECT_EQ(readFile(installed), expectedOverride(entry, {k1920x1080, k2560x1440}));
  // cp -rf copied the vendor folder with its one file, nothing else.
  EXPECT_EQ(filesBelow(mac.onDisk(kOverrides)),
            (std::vector<std::string>{
                "DisplayVendorID-" + entry["vendorHex"].toString().toStdString(),
                "DisplayVendorID-" + entry["vendorHex"].toString().toStdString() +
                    "/DisplayProductID-" + entry["productHex"].toString().toStdString()}));

  const std::string log = widget(d, "osInfo");
  ASSERT_GE(log.size(), kSuccessTail.size());
  EXPECT_EQ(log.substr(log.size() - kSuccessTail.size()), kSuccessTail);
  EXPECT_NE(
      log.find("DisplayVendorID：" + std::to_string(entry["vendorId"].toInt()) + "  ✌️\n"),
      std::string::npos);
  EXPECT_TRUE(scernList(d.last()).empty());
  EXPECT_TRUE(allControlsEnabled(d.last()));

  // The run's folder under /tmp was private to it.
  const std::string mkDir = st["mkDirPath"].toString().toStdString();
  ASSERT_EQ(mkDir.rfind("/tmp/", 0), 0u) << mkDir;
  struct stat sb {};
  ASSERT_EQ(::stat(mac.onDisk(fs::path(mkDir).parent_path().string()).c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(
    Edids, FullSuccess,
    ::testing::Values(SuccessCase{"AOC-2360-128.bin", 8}, SuccessCase{"APP-c106-128.bin", 11},
                      SuccessCase{"DEL-2005-256.bin", 8}, SuccessCase{"SAM-9596-256.bin", 11},
                      SuccessCase{"BOE-cb4-384.bin", 8}, SuccessCase{"GSM-5b10-384.bin", 11}),
    [](const auto& info) {
      std::string n =
          std::string(info.param.edid).substr(0, std::string(info.param.edid).find('.'));
      for (char& ch : n) {
        if (ch == '-') ch = '_';
      }
      return n + "_depth" + std::to_string(info.param.depth);
    });

TEST(Catalina, RemountsTheSystemVolumeThenCopies) {
  auto mac = SimulatedMac::shipped("catalina");
  const DriveResult d = mac.drive(kAddTwoAndInstall, {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty());
  const QJsonObject entry = manifestEntry("BNQ-78a4-128.bin");
  EXPECT_EQ(readFile(mac.onDisk(installedPath(entry))),
            expectedOverride(entry, {k1920x1080, k2560x1440}));

  // What ran as administrator, in order: the remount, then the copy, in one
  // privileged run; the diagnostic line is the source as it ran.
  const std::string admin = readFile(mac.onDisk(kAdminLog));
  EXPECT_NE(admin.find(": sudo mount -uw / ; umask 022 ; "), std::string::npos) << admin;
  EXPECT_NE(admin.find("sudo: mount -uw /\n"), std::string::npos) << admin;
  const std::string source = d.last()["state"].toObject()["scriptCode"].toString().toStdString();
  EXPECT_EQ(source.rfind("do shell script \"sudo mount -uw / ; umask 022 ; ", 0), 0u) << source;
  EXPECT_NE(std::find(d.diagnostics.begin(), d.diagnostics.end(), source), d.diagnostics.end());
}

TEST(Catalina, SystemVolumeIsReadOnlyUntilRemounted) {
  auto mac = SimulatedMac::shipped("catalina");
  const std::string copy = std::string("mkdir -p /tmp/v && echo x > /tmp/v/f && cp -rf /tmp/v ") +
                           kOverrides + " && echo copied";
  EXPECT_NE(mac.launch({}, {"/bin/sh", "-c", copy}).output, "copied\n");
  EXPECT_EQ(mac.launch({"--keep"}, {"/bin/sh", "-c", "sudo mount -uw / ; " + copy}).output,
            "copied\n");
  // Every launch boots afresh: read-only again.
  EXPECT_NE(mac.launch({"--keep"},
                       {"/bin/sh", "-c", "touch " + std::string(kOverrides) + "/x && echo wrote"})
                .output,
            "wrote\n");
}

TEST(AuthorisationDenied, ReportsTheRefusalKeepsTheListInstallsNothing) {
  SimulatedMac mac(hostText("authorization = deny\ndisplay = DEL-4073-128.bin 8\n"));
  const DriveResult d = mac.drive(kAddTwoAndInstall);
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_EQ(d.alerts, std::vector<Alert>{kInstallCancelled});
  EXPECT_EQ(scernList(d.last()), (std::vector<std::string>{"1920x1080", "2560x1440"}));
  EXPECT_TRUE(filesBelow(mac.onDisk(kOverrides)).empty());
  EXPECT_TRUE(allControlsEnabled(d.last()));
  const std::string log = widget(d, "osInfo");
  EXPECT_EQ(log.substr(log.size() - kInstallingTail.size()), kInstallingTail);
  EXPECT_NE(readFile(mac.onDisk(kAdminLog)).find("refused by the host's policy"),
            std::string::npos);
  EXPECT_EQ(readFile(mac.onDisk(kAdminLog)).find("sudo:"), std::string::npos);
  // The run took its private folder under /tmp with it.
  const std::string mkDir = d.last()["state"].toObject()["mkDirPath"].toString().toStdString();
  ASSERT_EQ(mkDir.rfind("/tmp/", 0), 0u) << mkDir;
  EXPECT_FALSE(fs::exists(mac.onDisk(fs::path(mkDir).parent_path().string())));
}

TEST(AuthorisationDenied, StaleOverrideFromAnEarlierRunIsNoSuccess) {
  SimulatedMac mac(hostText("authorization = deny\ndisplay = DEL-4073-128.bin 8\n"));
  mac.prepare();
  const fs::path stale = mac.onDisk(installedPath(manifestEntry("DEL-4073-128.bin")));
  fs::create_directories(stale.parent_path());
  const std::string old = expectedOverride(manifestEntry("DEL-4073-128.bin"), {k1920x1080});
  std::ofstream(stale) << old;

  const DriveResult d = mac.drive(kAddTwoAndInstall, {"--keep"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_EQ(d.alerts, std::vector<Alert>{kInstallCancelled});
  EXPECT_EQ(widget(d, "osInfo").find("恭喜您"), std::string::npos);
  EXPECT_EQ(readFile(stale), old);
  EXPECT_EQ(scernList(d.last()).size(), 2u);
}

struct DisplayCase {
  const char* host;
  const char* body;
};

class DisplayCount : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCount, IsReportedAndNothingIsWritten) {
  auto mac = SimulatedMac::shipped(GetParam().host);
  const DriveResult d = mac.drive(kAddTwoAndInstall, {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  // Said before any press, under the display picker; the button that needs
  // a display is off, so there is nothing to alert about.
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  EXPECT_EQ(d.last()["widgets"].toObject()["displayNote"].toString().toStdString(),
            GetParam().body);
  EXPECT_TRUE(filesBelow(mac.onDisk(kOverrides)).empty());
  EXPECT_TRUE(filesBelow(mac.onDisk("/tmp")).empty());
  EXPECT_FALSE(d.last()["enabled"].toObject()["openHidpiBtn"].toBool());
  EXPECT_EQ(scernList(d.last()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DisplayCount,
                         ::testing::Values(DisplayCase{
                             "no-display", "未能读取显示器信息，请检查显示器连接后重试"}),
                         [](const auto& info) {
                           std::string n = info.param.host;
                           for (char& ch : n) {
                             if (ch == '-') ch = '_';
                           }
                           return n;
                         });

// Two displays are no longer refused: the structured listing names both, and
// the press installs the chosen one's file.
TEST(TwoDisplays, TheChosenOneGetsItsFile) {
  auto mac = SimulatedMac::shipped("two-displays");
  std::vector<std::string> steps{"choose:显示器=#1"};
  steps.insert(steps.end(), kAddTwoAndInstall.begin(), kAddTwoAndInstall.end());
  const DriveResult d = mac.drive(steps, {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  const QJsonObject entry = manifestEntry("AOC-2360-128.bin");
  EXPECT_EQ(readFile(mac.onDisk(installedPath(entry))),
            expectedOverride(entry, {k1920x1080, k2560x1440}));
  EXPECT_EQ(filesBelow(mac.onDisk(kOverrides)).size(), 2u);
}

TEST(PlantedLink, UnderTheOldFolderNameIsNeitherFollowedNorTouched) {
  SimulatedMac mac(hostText("authorization = allow\ndisplay = DEL-4073-128.bin 8\n"));
  mac.prepare();
  const QJsonObject entry = manifestEntry("DEL-4073-128.bin");
  const std::string folder = "DisplayVendorID-" + entry["vendorHex"].toString().toStdString();
  // Another user's trap: the old fixed folder name, pointing at a folder of
  // theirs whose file would then be installed as administrator.
  const fs::path victim = mac.onDisk("/Library/Trap");
  fs::create_directories(victim);
  std::ofstream(victim / ("DisplayProductID-" + entry["productHex"].toString().toStdString()))
      << "planted\n";
  const fs::path link = mac.onDisk("/tmp/" + folder);
  fs::create_directory_symlink("/Library/Trap", link);

  const DriveResult d = mac.drive(kAddTwoAndInstall, {"--keep"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty());
  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(fs::read_symlink(link), "/Library/Trap");
  EXPECT_EQ(
      filesBelow(victim),
      std::vector<std::string>{"DisplayProductID-" + entry["productHex"].toString().toStdString()});
  EXPECT_EQ(readFile(victim / ("DisplayProductID-" + entry["productHex"].toString().toStdString())),
            "planted\n");
  EXPECT_EQ(readFile(mac.onDisk(installedPath(entry))),
            expectedOverride(entry, {k1920x1080, k2560x1440}));
}

TEST(ActivityLog, ReadsAsTheUserSeesIt) {
  SimulatedMac mac(hostText("authorization = allow\ndisplay = DEL-4073-128.bin 8\n"));
  const DriveResult d = mac.drive(kAddTwoAndInstall);
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  const std::regex expected(
      "很高兴使用本工具，现在为您自动开启hipdi,程序如果有错误，请与我联系，go\\.\\.\\.  "
      "✌️ "
      "\n "
      "\n"
      "操作时间：\\d{4}年\\d\\d月\\d\\d日 \\d\\d时\\d\\d分\\d\\d秒\n"
      "IODisplayEDID：成功  ✌️ \n"
      "DisplayVendorID：4268  ✌️\n"
      "DisplayProductID：16499  ✌️\n"
      "分辨率:   1920x1080   2560x1440    ✌️\n"
      "正在创建tmp文件\\.\\.\\.\\. ✌️ \n"
      "正在写入配置文件\\.\\.\\. ✌️ \n"
      "准备安装配置文件到系统\\.\\.\\. ✌️ \n"
      "恭喜您，开启成功，重启计算机后生效！\\.\\.\\.");
  EXPECT_TRUE(std::regex_match(widget(d, "osInfo"), expected)) << widget(d, "osInfo");
}

}  // namespace
}  // namespace crispen::testkit
