// The real program on today's Macs in macsim: Apple Silicon and macOS 11 to
// 26, several displays, an earlier override to back up and restore. Each
// test reads the result back from the simulated disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <fstream>
#include <map>
#include <regex>

#include "displays/base64.h"
#include "displays/discovery.h"
#include "override/override_file.h"
#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

constexpr const char* kLibraryOverrides = "/Library/Displays/Contents/Resources/Overrides";
constexpr const char* kSystemOverrides = "/System/Library/Displays/Contents/Resources/Overrides";
constexpr const char* k1920x1080 = "AAAHgAAABDgAAAABACAAAA==";
constexpr const char* k2560x1440 = "AAAKAAAABaAAAAABACAAAA==";
const std::vector<std::string> kAddTwo{"xx=1920", "yy=1080", "click:addScernBtn",
                                       "xx=2560", "yy=1440", "click:addScernBtn"};
const std::string kSuccessTail =
    " ✌️ \n恭喜您，开启成功，重启计算机后生效！...";

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<std::string> items(const DriveResult& d, const char* picker) {
  std::vector<std::string> out;
  for (const auto& v : d.last()["pickers"].toObject()[picker].toObject()["items"].toArray()) {
    out.push_back(v.toString().toStdString());
  }
  return out;
}
std::string widget(const DriveResult& d, const char* name) {
  return d.last()["widgets"].toObject()[name].toString().toStdString();
}
int modeOf(const fs::path& p) {
  struct stat sb {};
  return ::stat(p.c_str(), &sb) == 0 ? static_cast<int>(sb.st_mode & 07777) : -1;
}
std::string element(const char* record) {
  return std::string("         <data>\n         ") + record + "\n         </data>\n";
}
// An EDID file of `size` bytes: the real one, cut or padded with zeros.
std::string edidOfSize(std::size_t size, std::string edid) {
  edid.resize(size, '\0');
  const fs::path p = freshWorkDir().parent_path() / ("edid-" + std::to_string(size) + ".bin");
  std::ofstream(p, std::ios::binary) << edid;
  return p.string();
}
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
// Every vendor folder under the /System overrides folder of the disk.
std::vector<std::string> vendorFoldersIn(const SimulatedMac& mac, const char* folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(mac.onDisk(folder), ec)) {
    out.push_back(e.path().filename().string());
  }
  return out;
}

TEST(Sonoma, ListsThreeDisplaysBuiltInLastAndInstallsTheChosenOnesFile) {
  auto mac = SimulatedMac::shipped("sonoma");
  const DriveResult d = mac.drive(with({"choose:显示器=#0"}, with(kAddTwo, {"click:openHidpiBtn"})),
                                  {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  const std::vector<std::string> displays = items(d, "displayPicker");
  ASSERT_EQ(displays.size(), 3u);
  EXPECT_EQ(displays[0], "Odyssey G8 — 4c2d:7256 — 3840×2160");
  EXPECT_EQ(displays[2], "Color LCD — 610:a050 — 3024×1964（内建）");
  EXPECT_TRUE(d.last()["enabled"].toObject()["displayPicker"].toBool());

  const std::string file =
      std::string(kLibraryOverrides) + "/DisplayVendorID-4c2d/DisplayProductID-7256";
  EXPECT_EQ(readFile(mac.onDisk(file)),
            override::appleSiliconFileText("29270", "19501", 3840, 2160,
                                           {element(k1920x1080), element(k2560x1440)}));
  EXPECT_TRUE(endsWith(widget(d, "osInfo"), kSuccessTail)) << widget(d, "osInfo");
  EXPECT_NE(widget(d, "osInfo").find("IODisplayEDID：本机无需EDID"), std::string::npos);
  EXPECT_EQ(modeOf(mac.onDisk(std::string(kLibraryOverrides) + "/DisplayVendorID-4c2d")), 0755);
  EXPECT_EQ(modeOf(mac.onDisk(file)), 0644);
  EXPECT_TRUE(vendorFoldersIn(mac, kSystemOverrides).empty());
}

TEST(Sonoma, ChoosingAnotherDisplayReachesTheOverrideWithItsIds) {
  auto mac = SimulatedMac::shipped("sonoma");
  const DriveResult d = mac.drive(with({"choose:显示器=#1"}, with(kAddTwo, {"click:openHidpiBtn"})),
                                  {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  const QJsonObject st = d.last()["state"].toObject();
  EXPECT_EQ(st["DisplayVendorID"].toString(), "1715");    // AUS
  EXPECT_EQ(st["DisplayProductID"].toString(), "10125");  // 0x278d
  EXPECT_TRUE(fs::is_regular_file(
      mac.onDisk(std::string(kLibraryOverrides) + "/DisplayVendorID-6b3/DisplayProductID-278d")));
}

TEST(Sequoia, InstallsTheAppleSiliconFileForTheUltrawide) {
  auto mac = SimulatedMac::shipped("sequoia");
  const DriveResult d = mac.drive({"choose:显示器=#1", "xx=3440", "yy=1440", "click:addScernBtn",
                                   "xx=6880", "yy=2880", "click:addScernBtn", "click:openHidpiBtn"},
                                  {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  const std::string file =
      std::string(kLibraryOverrides) + "/DisplayVendorID-1e6d/DisplayProductID-7750";
  const std::string text = readFile(mac.onDisk(file));
  EXPECT_NE(text.find("<key>DisplayPixelDimensions</key>\n     <data>\n" +
                      override::pixelDimensionsBase64(3440, 1440) + "\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("IODisplayEDID"), std::string::npos);
}

TEST(BigSurIntel, InstallsIntoLibraryWithSipEnabledAndLeavesSystemAlone) {
  auto mac = SimulatedMac::shipped("bigsur-intel");
  const DriveResult d = mac.drive(with({"click:openDrBtn"}, with(kAddTwo, {"click:openHidpiBtn"})),
                                  {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  EXPECT_FALSE(d.last()["state"].toObject()["sipStat"].toBool());
  const QJsonObject entry = manifestEntry("PHL-8c3-256.bin");
  const std::string file =
      std::string(kLibraryOverrides) + "/DisplayVendorID-410c/DisplayProductID-8c3";
  EXPECT_EQ(readFile(mac.onDisk(file)), expectedOverride(entry, {k1920x1080, k2560x1440}));
  for (const char* folder :
       {"/Library/Displays", "/Library/Displays/Contents", "/Library/Displays/Contents/Resources",
        kLibraryOverrides, "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-410c"}) {
    EXPECT_EQ(modeOf(mac.onDisk(folder)), 0755) << folder;
  }
  EXPECT_EQ(modeOf(mac.onDisk(file)), 0644);
  EXPECT_TRUE(vendorFoldersIn(mac, kSystemOverrides).empty());
  EXPECT_EQ(widget(d, "tmpPath"),
            "配置文件会安装到 /Library/Displays/Contents/Resources/Overrides，重启后生效。");
}

TEST(MojaveTwo, EitherDisplayGetsTodaysFileAndTheyAreToldTheyShareIt) {
  const QJsonObject entry = manifestEntry("DEL-4073-128.bin");
  for (const char* which : {"#0", "#1"}) {
    auto mac = SimulatedMac::shipped("mojave-two");
    const DriveResult d = mac.drive(
        with({std::string("choose:显示器=") + which}, with(kAddTwo, {"click:openHidpiBtn"})),
        {"--answer", "allow"});
    ASSERT_EQ(d.status, 0) << d.stdoutText;
    EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
    EXPECT_EQ(items(d, "displayPicker").size(), 2u);
    EXPECT_NE(widget(d, "displayNote").find("10ac:4073"), std::string::npos);
    const std::string file =
        std::string(kSystemOverrides) + "/DisplayVendorID-10ac/DisplayProductID-4073";
    EXPECT_EQ(readFile(mac.onDisk(file)), expectedOverride(entry, {k1920x1080, k2560x1440}))
        << which;
  }
}

TEST(Tahoe, ReplacesTheEarlierFile) {
  auto mac = SimulatedMac::shipped("tahoe");
  mac.prepare();
  const std::string file =
      std::string(kLibraryOverrides) + "/DisplayVendorID-10ac/DisplayProductID-40b6";
  const std::string earlier = readFile(mac.onDisk(file));
  ASSERT_FALSE(earlier.empty());
  const DriveResult d = mac.drive(with(kAddTwo, {"click:openHidpiBtn"}), {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  const std::string now = readFile(mac.onDisk(file));
  EXPECT_NE(now, earlier);
  EXPECT_NE(now.find("DisplayPixelDimensions"), std::string::npos);
  EXPECT_NE(widget(d, "osInfo").find("已将原有配置文件 " + file + " 备份到 "), std::string::npos)
      << widget(d, "osInfo");
}

// The structured listing of every shipped host, as its ioreg prints it, read
// by the program's own parsers: one record per display line of the host
// file, of the host's kind, each with a name and a native size, the EDID
// where an Intel registry carries it.
TEST(ShippedHosts, StructuredListingsReadAsTheirDisplays) {
  for (const auto& entry : fs::directory_iterator(MACSIM_HOSTS)) {
    if (entry.path().extension() != ".host") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path());
    std::string line;
    std::size_t lines = 0;
    bool appleSilicon = false;
    while (std::getline(in, line)) {
      if (std::regex_search(line, std::regex("^display\\s*="))) ++lines;
      if (std::regex_search(line, std::regex("^architecture\\s*=\\s*apple-silicon"))) {
        appleSilicon = true;
      }
    }
    auto mac = SimulatedMac::shipped(name);
    const ShellResult intel =
        mac.launch({}, {"/usr/sbin/ioreg", "-a", "-r", "-d", "1", "-c", "IODisplay"});
    const ShellResult framebuffers =
        mac.launch({}, {"/usr/sbin/ioreg", "-a", "-r", "-d", "1", "-c", "IOMobileFramebuffer"});
    const auto found = appleSilicon ? displays::appleSiliconDisplays(framebuffers.output)
                                    : displays::intelDisplays(intel.output);
    EXPECT_EQ(found.size(), lines);
    EXPECT_TRUE((appleSilicon ? displays::intelDisplays(intel.output)
                              : displays::appleSiliconDisplays(framebuffers.output))
                    .empty());
    for (const auto& d : found) {
      EXPECT_FALSE(d.name.empty());
      EXPECT_TRUE(d.native.has_value()) << d.name;
      EXPECT_EQ(d.kind == displays::MacKind::appleSilicon, appleSilicon) << d.name;
      EXPECT_EQ(d.edid.empty(), appleSilicon) << d.name;
    }
  }
}

// The program's Backups folder on the simulated disk: in the home of the
// user it ran as (the ordinary user of the newer hosts, else root).
fs::path backupsOnDisk(const SimulatedMac& mac) {
  for (const char* home : {"/Users/macsim", "/var/root"}) {
    const fs::path b =
        mac.onDisk(std::string(home) + "/Library/Application Support/Crispen/Backups");
    if (fs::exists(b)) return b;
  }
  return {};
}
// The one backup folder a single install made.
fs::path onlyStampFolder(const fs::path& backups) {
  fs::path found;
  int n = 0;
  for (const auto& e : fs::directory_iterator(backups)) {
    if (e.is_directory()) {
      found = e.path();
      ++n;
    }
  }
  return n == 1 ? found : fs::path();
}
// Every regular file of the simulated disk with its bytes, but the scratch
// places every run writes (/tmp, the logs).
std::map<std::string, std::string> diskFiles(const SimulatedMac& mac) {
  std::map<std::string, std::string> out;
  const fs::path root = mac.state();
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = "/" + fs::relative(it->path(), root).string();
    if (rel.rfind("/tmp", 0) == 0 || rel.rfind("/var/log", 0) == 0 || rel.rfind("/etc/", 0) == 0) {
      continue;
    }
    if (it->is_regular_file()) out[rel] = readFile(it->path());
  }
  return out;
}

TEST(TahoeSafety, BacksUpTheEarlierFileRestoresItAndTouchesNothingElse) {
  auto mac = SimulatedMac::shipped("tahoe");
  mac.prepare();
  const std::string file =
      std::string(kLibraryOverrides) + "/DisplayVendorID-10ac/DisplayProductID-40b6";
  const std::string earlier = readFile(mac.onDisk(file));
  const auto before = diskFiles(mac);

  const DriveResult d = mac.drive(
      with(kAddTwo, {"click:openHidpiBtn", "state", "click:restoreBtn"}), {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  const fs::path backups = backupsOnDisk(mac);
  ASSERT_FALSE(backups.empty());
  const fs::path stamp = onlyStampFolder(backups);
  ASSERT_FALSE(stamp.empty());
  EXPECT_EQ(readFile(stamp / fs::path(file).relative_path()), earlier);
  // Restored byte for byte, and the record of the undone install is gone.
  EXPECT_EQ(readFile(mac.onDisk(file)), earlier);
  EXPECT_NE(widget(d, "osInfo").find("已将备份文件 "), std::string::npos) << widget(d, "osInfo");
  EXPECT_FALSE(d.last()["enabled"].toObject()["restoreBtn"].toBool());

  // Nothing else of the disk changed: only the backups were added.
  auto after = diskFiles(mac);
  for (auto it = after.begin(); it != after.end();) {
    it = it->first.find("/Library/Application Support/Crispen/Backups/") != std::string::npos
             ? after.erase(it)
             : std::next(it);
  }
  EXPECT_EQ(after, before);
}

TEST(Safety, AnOverrideInSystemOnTenFourteenIsBackedUpAndRestored) {
  SimulatedMac mac(
      "description = e2e\nhostname = E2E-Mac\nproduct-version = 10.14.6\n"
      "product-build-version = 18G103\nsip = disabled\ndisplay-resolution-enabled = true\n"
      "authorization = allow\n"
      "file = /System/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-10ac/"
      "DisplayProductID-4073 text=\"a shipped override\"\n"
      "display = DEL-4073-128.bin 8\n");
  const std::string file =
      std::string(kSystemOverrides) + "/DisplayVendorID-10ac/DisplayProductID-4073";
  mac.prepare();
  const std::string earlier = readFile(mac.onDisk(file));
  ASSERT_FALSE(earlier.empty());
  const DriveResult d = mac.drive(with(kAddTwo, {"click:openHidpiBtn"}));
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  // The privileged source checks what it copies, the file is new, the old
  // one is kept.
  EXPECT_EQ(d.last()["state"].toObject()["scriptCode"].toString().toStdString().rfind(
                "do shell script \"umask 022 ; crispen_stage=$(mktemp -d '/tmp/crispen-root.", 0),
            0u);
  EXPECT_EQ(readFile(mac.onDisk(file)),
            expectedOverride(manifestEntry("DEL-4073-128.bin"), {k1920x1080, k2560x1440}));
  const fs::path stamp = onlyStampFolder(backupsOnDisk(mac));
  ASSERT_FALSE(stamp.empty());
  EXPECT_EQ(readFile(stamp / fs::path(file).relative_path()), earlier);

  const DriveResult r = mac.drive(with(kAddTwo, {"click:openHidpiBtn", "click:restoreBtn"}));
  ASSERT_EQ(r.status, 0) << r.stdoutText;
  EXPECT_TRUE(r.alerts.empty()) << r.stdoutText;
  EXPECT_EQ(readFile(mac.onDisk(file)), earlier);
}

TEST(Safety, WithoutAnEarlierFileRestoreRemovesTheInstalledOne) {
  auto mac = SimulatedMac::shipped("sonoma");
  const DriveResult d =
      mac.drive(with(kAddTwo, {"click:openHidpiBtn", "click:restoreBtn"}), {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  EXPECT_FALSE(fs::exists(
      mac.onDisk(std::string(kLibraryOverrides) + "/DisplayVendorID-4c2d/DisplayProductID-7256")));
  EXPECT_NE(widget(d, "osInfo").find("已删除配置文件 "), std::string::npos) << widget(d, "osInfo");
}

TEST(Safety, ACancelledPromptWithTheSameFileInstalledIsNoSuccess) {
  SimulatedMac mac(
      "description = e2e\nhostname = E2E-Mac\nproduct-version = 14.5\n"
      "product-build-version = 23F79\narchitecture = apple-silicon\nsip = enabled\n"
      "authorization = allow,deny\n"
      "display = apple-silicon edid=SAM-7256-384.bin\n");
  const DriveResult d =
      mac.drive(with(kAddTwo, with({"click:openHidpiBtn"}, with(kAddTwo, {"click:openHidpiBtn"}))));
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_EQ(d.alerts, (std::vector<Alert>{{"开启失败", "已取消管理员授权，未做任何改动", "好的"}}));
  EXPECT_EQ(d.last()["state"].toObject()["scernList"].toArray().size(), 2);
}

TEST(Safety, TruncatedAndOverlongEdidsAreRefusedWithNothingWritten) {
  const std::string edid = readFile(std::string(CRISPEN_FIXTURES) + "/edid/DEL-4073-128.bin");
  for (const std::size_t size : {std::size_t{1}, std::size_t{129}, std::size_t{200}}) {
    SimulatedMac mac(
        "description = e2e\nhostname = E2E-Mac\nproduct-version = 10.14.6\n"
        "product-build-version = 18G103\nsip = disabled\n"
        "display-resolution-enabled = true\nauthorization = allow\n"
        "display = " +
        (edidOfSize(size, edid)) + " 8\n");
    const DriveResult d = mac.drive(with(kAddTwo, {"click:openHidpiBtn"}));
    ASSERT_EQ(d.status, 0) << d.stdoutText;
    EXPECT_EQ(d.alerts,
              (std::vector<Alert>{
                  {"错误提示", "从显示器读取的EDID已损坏，未写入任何文件，请检查显示器连接后重试",
                   "好的"}}))
        << size;
    EXPECT_TRUE(vendorFoldersIn(mac, kSystemOverrides).empty());
    EXPECT_EQ(d.last()["state"].toObject()["mkDirPath"].toString(), "");
  }
}

}  // namespace
}  // namespace crispen::testkit
