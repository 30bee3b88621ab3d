// The real program on today's Macs in macsim: Apple Silicon and macOS 11 to
// 26, several displays, an earlier override to back up and restore. Each
// test reads the result back from the simulated disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <fstream>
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

}  // namespace
}  // namespace crispen::testkit
