// The user's language on a simulated Mac: the window and crispenctl speak
// English when the host's language is English, Chinese by default, and
// install the same bytes either way.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

constexpr const char* kUltraFine =
    "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-1e6d/DisplayProductID-5b10";
const std::vector<std::string> kAddAndInstall{"xx=3841", "yy=2160", "click:addScernBtn",
                                              "click:openHidpiBtn"};

std::string reported(const DriveResult& d) {
  return QJsonDocument(d.last()).toJson().toStdString();
}

TEST(Language, AnEnglishMacGetsAnEnglishWindowAndTheSameFile) {
  auto chinese = SimulatedMac::shipped("sequoia");
  const DriveResult zh = chinese.drive(kAddAndInstall, {"--answer", "allow"});
  ASSERT_EQ(zh.status, 0) << zh.stdoutText;
  EXPECT_TRUE(containsCjk(reported(zh)));

  auto english = SimulatedMac::shipped("sequoia");
  const DriveResult en = english.drive(kAddAndInstall, {"--answer", "allow", "--language", "en"});
  ASSERT_EQ(en.status, 0) << en.stdoutText;
  EXPECT_FALSE(containsCjk(reported(en))) << reported(en);
  for (const Alert& a : en.alerts) {
    EXPECT_FALSE(containsCjk(a.text + a.messageText + a.btnText)) << a.messageText;
  }
  for (const std::string& line : en.diagnostics) EXPECT_FALSE(containsCjk(line)) << line;
  const std::string file = readFile(english.onDisk(kUltraFine));
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file, readFile(chinese.onDisk(kUltraFine)));
}

TEST(Language, CrispenctlFollowsTheMacOrItsOwnOption) {
  auto mac = SimulatedMac::shipped("sequoia");
  const auto run = [&](const std::vector<std::string>& launcher,
                       const std::vector<std::string>& args) {
    std::vector<std::string> command{CRISPENCTL};
    command.insert(command.end(), args.begin(), args.end());
    return mac.launch(launcher, command);
  };
  const ShellResult zh = run({}, {"displays"});
  EXPECT_EQ(zh.status, 0) << zh.output;
  EXPECT_NE(zh.output.find("Apple 芯片  外接"), std::string::npos) << zh.output;
  const ShellResult en = run({"--language", "fr,en-GB"}, {"displays"});
  EXPECT_EQ(en.status, 0) << en.output;
  EXPECT_NE(en.output.find("Apple silicon  external"), std::string::npos) << en.output;
  EXPECT_FALSE(containsCjk(en.output)) << en.output;
  // None of the user's languages: English. --lang wins over the Mac.
  EXPECT_FALSE(containsCjk(run({"--language", "de"}, {"status"}).output));
  EXPECT_FALSE(containsCjk(run({}, {"--lang", "en", "--help"}).output));
  EXPECT_TRUE(containsCjk(run({"--language", "en"}, {"--lang", "zh", "status"}).output));
}

}  // namespace
}  // namespace crispen::testkit
