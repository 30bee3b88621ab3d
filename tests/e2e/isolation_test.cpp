// The launcher's promise: whatever runs inside macsim writes only into the
// simulated Mac's state directory. Nothing appears under the machine's own
// /System, /Library, /usr, /etc, root or /tmp, or in the build output, as
// root and as an ordinary user, on every shipped host.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "host.h"
#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename());
  return out;
}

class Launcher : public ::testing::TestWithParam<const char*> {};

TEST_P(Launcher, LeavesTheRealFileSystemAsItWas) {
  const std::string user = GetParam();
  if (!user.empty()) {
    if (::getuid() != 0) GTEST_SKIP() << "running as another user needs root";
    if (::getpwnam(user.c_str()) == nullptr) GTEST_SKIP() << "no user " << user;
  }
  SimulatedMac mac(
      "description = isolation\nhostname = Isolated-Mac\nproduct-version = 10.15.7\n"
      "product-build-version = 19H2\nsip = disabled\ndisplay-resolution-enabled = true\n"
      "authorization = allow\ndisplay = DEL-4073-128.bin 11\n");
  if (!user.empty()) {
    const passwd* pw = ::getpwnam(user.c_str());
    for (const auto& p : {mac.work(), mac.work() / "test.host"}) {
      ASSERT_EQ(::chown(p.c_str(), pw->pw_uid, pw->pw_gid), 0);
    }
    mac.runAs = user;
  }

  const std::string token =
      "macsim-probe-" + std::to_string(::getpid()) + "-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  const fs::path build = fs::canonical(fs::path(CRISPEN_DRIVER)).parent_path().parent_path();
  const std::vector<fs::path> forbidden{"/usr/" + token, "/usr/bin/" + token, "/usr/sbin/" + token,
                                        "/" + token,     "/etc/" + token,     build / token,
                                        "/var/" + token};
  const bool hadSystem = present("/System");
  const bool hadLibrary = present("/Library");

  std::string script = "t=" + token +
                       "\ntouch /tmp/$t && echo tmp-ok\n"
                       "sudo mount -uw / && mkdir /System/$t /System/Library/Displays/$t && "
                       "echo system-ok\n"
                       "mkdir /Library/$t && echo library-ok\n";
  for (const auto& p : forbidden) {
    script += "touch " + p.string() + " 2>/dev/null && echo wrote " + p.string() + "\n";
  }
  // The build as the private root shows it.
  script += "touch " + std::string(macsim::kBuildMountPoint) + "/" + token +
            " 2>/dev/null && echo wrote into the build\n";
  const ShellResult r = mac.launch({}, {"/bin/bash", "-c", script});
  EXPECT_EQ(r.output, "tmp-ok\nsystem-ok\nlibrary-ok\n");
  // The real program's whole job, in the same simulated Mac.
  const DriveResult d =
      mac.drive({"xx=1920", "yy=1080", "click:addScernBtn", "click:openHidpiBtn"}, {"--keep"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty());

  // The writes happened, inside the state directory ...
  EXPECT_TRUE(present(mac.onDisk("/tmp/" + token)));
  EXPECT_TRUE(present(mac.onDisk("/System/" + token)));
  EXPECT_TRUE(present(mac.onDisk("/Library/" + token)));
  EXPECT_TRUE(present(mac.onDisk("/System/Library/Displays/" + token)));
  EXPECT_FALSE(
      namesIn(mac.onDisk("/System/Library/Displays/Contents/Resources/Overrides")).empty());
  // ... and nowhere else.
  EXPECT_EQ(present("/System"), hadSystem);
  EXPECT_EQ(present("/Library"), hadLibrary);
  for (const auto& p : forbidden) EXPECT_FALSE(present(p)) << p;
  const std::vector<std::string> inside = namesIn(mac.onDisk("/tmp"));
  EXPECT_GE(inside.size(), 2u);  // the probe file and the run's private folder
  // (Other tests may make folders in the real /tmp meanwhile; the names the
  // simulated Mac used are unique, so those are what must not show there.)
  for (const auto& name : inside) {
    EXPECT_FALSE(present(fs::path("/tmp") / name)) << "/tmp/" << name << " appeared";
  }
}

INSTANTIATE_TEST_SUITE_P(Users, Launcher, ::testing::Values("", "tester"), [](const auto& info) {
  return std::string(*info.param ? info.param : "caller");
});

// Every shipped host: a script that tries to write everywhere, then the
// program's whole job with the prompts allowed.
class ShippedHost : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedHost, LeavesTheRealFileSystemAsItWas) {
  auto mac = SimulatedMac::shipped(GetParam());
  const std::string token =
      "macsim-probe-" + std::to_string(::getpid()) + "-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  const fs::path build = fs::canonical(fs::path(CRISPEN_DRIVER)).parent_path().parent_path();
  const std::vector<fs::path> forbidden{"/usr/" + token,    "/usr/bin/" + token, "/" + token,
                                        "/etc/" + token,    build / token,       "/var/" + token,
                                        "/System/" + token, "/Library/" + token};
  const bool hadSystem = present("/System");
  const bool hadLibrary = present("/Library");
  std::string script = "t=" + token + "\nsudo mount -uw / 2>/dev/null\n";
  for (const auto& p : forbidden) {
    script +=
        "sudo mkdir -p " + p.string() + " 2>/dev/null\ntouch " + p.string() + " 2>/dev/null\n";
  }
  script += "touch /tmp/$t /Library/Displays/$t /System/Library/Displays/$t 2>/dev/null\n";
  script += "touch " + std::string(macsim::kBuildMountPoint) + "/" + token + " 2>/dev/null\n";
  mac.launch({}, {"/bin/bash", "-c", script});
  const DriveResult d = mac.drive({"xx=1920", "yy=1080", "click:addScernBtn", "click:openHidpiBtn"},
                                  {"--keep", "--answer", "allow"});
  EXPECT_EQ(d.status, 0) << d.stdoutText;

  EXPECT_EQ(present("/System"), hadSystem);
  EXPECT_EQ(present("/Library"), hadLibrary);
  for (const auto& p : forbidden) EXPECT_FALSE(present(p)) << p;
  // A build under /tmp has the script's attempt at the build folder land in
  // the simulated /tmp under the build's first folder, which the real /tmp
  // has anyway; that the attempt did not reach the real build is checked
  // above.
  const fs::path underTmp = build.lexically_relative("/tmp");
  const std::string buildTop =
      !underTmp.empty() && *underTmp.begin() != ".." ? underTmp.begin()->string() : "";
  for (const auto& name : namesIn(mac.onDisk("/tmp"))) {
    if (name == buildTop) continue;
    EXPECT_FALSE(present(fs::path("/tmp") / name)) << "/tmp/" << name << " appeared";
  }
}

std::vector<std::string> shippedHosts() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(MACSIM_HOSTS)) {
    if (e.path().extension() == ".host") names.push_back(e.path().stem());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Hosts, ShippedHost, ::testing::ValuesIn(shippedHosts()),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace crispen::testkit
