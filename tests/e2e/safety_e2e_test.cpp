// What another process of the user can do while the administrator prompt is
// up, and a host tool that will not stop: the real window and the real
// crispenctl in macsim, the program as an ordinary user and root a user of
// its own. macsim's osascript runs the host's "during-prompt" command as the
// user before it answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "crispenctl_run.h"
#include "host.h"
#include "override/safety_texts.h"

namespace crispen::testkit {
namespace {

constexpr const char* kSystemOverrides = "/System/Library/Displays/Contents/Resources/Overrides";
constexpr const char* kInstalled =
    "/System/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-10ac/"
    "DisplayProductID-4073";

const std::vector<std::string> kAddTwoAndInstall{
    "xx=1920", "yy=1080",           "click:addScernBtn", "xx=2560",
    "yy=1440", "click:addScernBtn", "click:openHidpiBtn"};

// Every private file of a run is swapped for a link to a file only root may
// read, once the prompt is up.
constexpr const char* kPlantLink =
    "during-prompt = for f in /tmp/crispen-*/DisplayVendorID-*/DisplayProductID-*; do "
    "rm -f \"$f\" && ln -s /etc/macsim/host.conf \"$f\"; done\n";

std::string macText(const std::string& version, const std::string& build,
                    const std::string& lines) {
  return "description = safety\nhostname = Safety-Mac\nproduct-version = " + version +
         "\nproduct-build-version = " + build +
         "\nsip = disabled\ndisplay-resolution-enabled = true\nprogram-user = standard\n"
         "authorization = allow\ndisplay = DEL-4073-128.bin 8\n" +
         lines;
}

// Files below a folder of the simulated disk, with their owners.
std::vector<std::string> filesBelow(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    out.push_back(fs::relative(it->path(), dir).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Root-owned entries in the simulated /tmp (root's own folder must be gone).
std::vector<std::string> rootsInTmp(const SimulatedMac& mac) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(mac.onDisk("/tmp"), ec)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) == 0 && st.st_uid == 0 &&
        e.path().filename().string().rfind("crispen", 0) == 0) {
      out.push_back(e.path().filename().string());
    }
  }
  return out;
}

class PlantedLink : public ::testing::TestWithParam<const char*> {};

TEST_P(PlantedLink, TheWindowEndsInAClearFailureWithNothingChangedAsRoot) {
  const bool catalina = std::string(GetParam()) == "10.15.7";
  SimulatedMac mac(macText(GetParam(), catalina ? "19H2" : "18G103", kPlantLink));
  mac.prepare();
  const std::vector<std::string> before = filesBelow(mac.onDisk(kSystemOverrides));
  const DriveResult d = mac.drive(kAddTwoAndInstall);
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_EQ(d.alerts,
            (std::vector<Alert>{{"开启失败", override::safety_texts::kStagedNotOursBody, "好的"}}))
      << d.stdoutText;
  EXPECT_FALSE(fs::exists(mac.onDisk(kInstalled)));
  EXPECT_FALSE(fs::is_symlink(mac.onDisk(kInstalled)));
  EXPECT_EQ(filesBelow(mac.onDisk(kSystemOverrides)), before);
  EXPECT_TRUE(rootsInTmp(mac).empty());
  const std::string admin = readFile(mac.onDisk(macsim::kAdminLogPath));
  EXPECT_NE(admin.find("while the prompt was up (status 0)"), std::string::npos) << admin;
  // The source as run is what the program printed.
  bool printed = false;
  for (const std::string& line : d.diagnostics) {
    if (line.rfind("do shell script \"", 0) == 0 && line.find("shasum -a 256") != std::string::npos)
      printed = true;
  }
  EXPECT_TRUE(printed) << d.stdoutText;
}

INSTANTIATE_TEST_SUITE_P(Systems, PlantedLink, ::testing::Values("10.14.6", "10.15.7"),
                         [](const auto& info) {
                           return std::string(info.param) == "10.15.7" ? "Catalina" : "Mojave";
                         });

TEST(PlantedLinkCli, CrispenctlEndsInAClearFailureWithNothingChangedAsRoot) {
  SimulatedMac mac(macText("10.14.6", "18G103", kPlantLink));
  mac.prepare();
  const CtlRun r = ctl(mac, {"install", "--display", "1", "--mode", "1920x1080", "--yes"});
  EXPECT_NE(r.status, 0) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find(override::safety_texts::kStagedNotOursBody.zh()),
            std::string::npos)
      << r.out << r.err;
  EXPECT_FALSE(fs::exists(mac.onDisk(kInstalled)));
  EXPECT_TRUE(rootsInTmp(mac).empty());
}

// A system_profiler that ignores TERM and holds its output open: status
// still answers, and the modes come from the window server, which is what
// both front ends ask where there is one. (How long it takes is printed,
// and measured in bench/.)
TEST(HungProfiler, CrispenctlStatusAnswersWithTheWindowServersModes) {
  std::ifstream in(std::string(MACSIM_HOSTS) + "/sequoia.host");
  std::stringstream host;
  host << in.rdbuf();
  std::string text = host.str();
  // Relative EDID paths are taken from the fixtures by the test's host.
  for (std::size_t at; (at = text.find("../../tests/fixtures/edid/")) != std::string::npos;) {
    text.erase(at, std::string("../../tests/fixtures/edid/").size());
  }
  SimulatedMac mac(text + "\nsystem-profiler = hangs\n");
  const auto start = std::chrono::steady_clock::now();
  const CtlRun r = ctl(mac, {"status", "--json"});
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::cout << "crispenctl status with a hung system_profiler: " << took.count() << " ms\n";
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"currentModes\": \"read\""), std::string::npos) << r.out;
}

}  // namespace
}  // namespace crispen::testkit
