// sysctl, uname and sw_vers as the real tools answer on each kind of Mac.
#include "system_info.h"

#include <gtest/gtest.h>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

macsim::Host hostOf(macsim::Architecture a, const char* version) {
  macsim::Host h;
  h.architecture = a;
  h.productVersion = version;
  h.productBuildVersion = "XB1";
  h.hostname = "Test-Mac";
  return h;
}

TEST(SystemInfo, ToolsAnswerForTheArchitectureAndVersion) {
  const auto apple = hostOf(macsim::Architecture::appleSilicon, "14.5");
  const auto intel = hostOf(macsim::Architecture::intel, "11.7.10");
  const auto mojave = hostOf(macsim::Architecture::intel, "10.14.6");
  struct Case {
    const char* name;
    macsim::ToolRun run;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {"arm64 on Apple Silicon", macsim::runSysctl({"-n", "hw.optional.arm64"}, apple), 0, "1\n",
       ""},
      {"no such name on Intel", macsim::runSysctl({"-n", "hw.optional.arm64"}, intel), 1, "",
       "sysctl: unknown oid 'hw.optional.arm64'\n"},
      {"-i ignores it", macsim::runSysctl({"-in", "hw.optional.arm64"}, intel), 0, "", ""},
      {"brand", macsim::runSysctl({"-n", "machdep.cpu.brand_string"}, apple), 0, "Apple M2\n", ""},
      {"named", macsim::runSysctl({"hw.model"}, intel), 0, "hw.model: Macmini8,1\n", ""},
      {"uname -m arm64", macsim::runUname({"-m"}, apple), 0, "arm64\n", ""},
      {"uname -m x86_64", macsim::runUname({"-m"}, intel), 0, "x86_64\n", ""},
      {"uname", macsim::runUname({}, intel), 0, "Darwin\n", ""},
      {"uname -sr", macsim::runUname({"-r", "-s"}, mojave), 0, "Darwin 18.6.0\n", ""},
      {"uname -p", macsim::runUname({"-p"}, apple), 0, "arm\n", ""},
      {"sw_vers on 14", macsim::runSwVers({}, apple), 0,
       "ProductName:\t\tmacOS\nProductVersion:\t\t14.5\nBuildVersion:\t\tXB1\n", ""},
      {"sw_vers on 11", macsim::runSwVers({}, intel), 0,
       "ProductName:\tmacOS\nProductVersion:\t11.7.10\nBuildVersion:\tXB1\n", ""},
      {"sw_vers on 10.14", macsim::runSwVers({"-productName"}, mojave), 0, "Mac OS X\n", ""},
      {"sw_vers -productVersion", macsim::runSwVers({"-productVersion"}, apple), 0, "14.5\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run.status, c.status);
    EXPECT_EQ(c.run.out, c.out);
    EXPECT_EQ(c.run.err, c.err);
  }
  EXPECT_NE(macsim::runUname({"-z"}, apple).status, 0);
  EXPECT_NE(macsim::runSysctl({}, apple).status, 0);
  EXPECT_NE(macsim::runSwVers({"-x"}, apple).status, 0);
  EXPECT_EQ(macsim::darwinRelease(hostOf(macsim::Architecture::appleSilicon, "26.0")), "25.0.0");
}

}  // namespace
}  // namespace crispen::testkit
