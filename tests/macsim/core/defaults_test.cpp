// macsim's defaults as the real tool reads and writes.
#include "defaults.h"

#include <gtest/gtest.h>

#include <fstream>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

class Defaults : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = freshWorkDir();
    xml_ = dir_ / "SystemVersion.plist";
    std::ofstream(xml_) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                           "<dict>\n\t<key>ProductVersion</key>\n\t<string>10.15.7</string>\n"
                           "\t<key>On</key>\n\t<true/>\n\t<key>Off</key>\n\t<false/>\n"
                           "\t<key>Count</key>\n\t<integer>42</integer>\n</dict>\n</plist>\n";
  }
  macsim::ToolRun run(std::vector<std::string> args) { return macsim::runDefaults(args, dir_); }
  fs::path dir_, xml_;
};

TEST_F(Defaults, ReadsValuesAsTheRealToolPrintsThem) {
  EXPECT_EQ(run({"read", xml_, "ProductVersion"}).out, "10.15.7\n");
  EXPECT_EQ(run({"read", xml_, "On"}).out, "1\n");
  EXPECT_EQ(run({"read", xml_, "Off"}).out, "0\n");
  EXPECT_EQ(run({"read", xml_, "Count"}).out, "42\n");
  // The suffix may be left out.
  const std::string bare = (dir_ / "SystemVersion").string();
  EXPECT_EQ(run({"read", bare, "ProductVersion"}).out, "10.15.7\n");
}

TEST_F(Defaults, MissingKeyOrFileIsAnErrorWithNothingOnStandardOutput) {
  for (const auto& args :
       {std::vector<std::string>{"read", xml_, "DisplayResolutionEnabled"},
        std::vector<std::string>{"read", (dir_ / "none.plist").string(), "ProductVersion"}}) {
    const auto r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(
        r.err.find("The domain/default pair of (" + args[1] + ", " + args[2] + ") does not exist"),
        std::string::npos);
  }
}

TEST_F(Defaults, TheGlobalDomainsLanguagesAreTheHosts) {
  const std::vector<std::string> languages{"zh-Hans", "en"};
  for (const char* domain : {"-g", "NSGlobalDomain", "-globalDomain"}) {
    const auto r = macsim::runDefaults({"read", domain, "AppleLanguages"}, dir_, languages);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "(\n    \"zh-Hans\",\n    en\n)\n");
  }
  // Its other keys live in .GlobalPreferences.plist, as on a Mac.
  const auto other = macsim::runDefaults({"read", "-g", "AppleLocale"}, dir_, languages);
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("(-g, AppleLocale) does not exist"), std::string::npos) << other.err;
  fs::create_directories(dir_ / "Library/Preferences");
  EXPECT_EQ(run({"write", "-g", "AppleLocale", "en_GB"}).status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "Library/Preferences/.GlobalPreferences.plist"));
  // Another program's domain has no list of its own.
  EXPECT_EQ(macsim::runDefaults({"read", "app.crispen.Crispen", "AppleLanguages"}, dir_, languages)
                .status,
            1);
}

TEST_F(Defaults, WriteKeepsTheOtherKeysAndCreatesMissingFiles) {
  ASSERT_EQ(run({"write", xml_, "DisplayResolutionEnabled", "-bool", "true"}).status, 0);
  EXPECT_EQ(run({"read", xml_, "DisplayResolutionEnabled"}).out, "1\n");
  EXPECT_EQ(run({"read", xml_, "ProductVersion"}).out, "10.15.7\n");
  EXPECT_EQ(readFile(xml_).rfind("bplist00", 0), 0u);  // written as the system writes it
  ASSERT_EQ(run({"write", xml_, "DisplayResolutionEnabled", "-bool", "NO"}).status, 0);
  EXPECT_EQ(run({"read", xml_, "DisplayResolutionEnabled"}).out, "0\n");

  const fs::path fresh = dir_ / "com.apple.windowserver.plist";
  ASSERT_EQ(run({"write", fresh, "DisplayResolutionEnabled", "-bool", "true"}).status, 0);
  EXPECT_EQ(plistBool(fresh, "DisplayResolutionEnabled"), true);
  EXPECT_EQ(plistKeys(fresh), std::vector<std::string>{"DisplayResolutionEnabled"});
}

TEST_F(Defaults, RefusesBadValuesAndLeavesTheFileAlone) {
  const std::string before = readFile(xml_);
  EXPECT_NE(run({"write", xml_, "On", "-bool", "maybe"}).status, 0);
  EXPECT_NE(run({"write", xml_, "On", "-bool"}).status, 0);
  EXPECT_NE(run({"frobnicate", xml_}).status, 0);
  EXPECT_EQ(readFile(xml_), before);
}

}  // namespace
}  // namespace crispen::testkit
