// What crispenctl prints: the text a person reads and the JSON a program
// reads, keys and values.
#include "cli/output.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "override/install_plan.h"
#include "texts/language.h"

namespace crispen::cli {
namespace {

using nlohmann::json;

std::vector<DisplayEntry> twoDisplays() {
  displays::Display dell;
  dell.name = "DELL U2312HM";
  dell.vendorId = 0x10ac;
  dell.productId = 0x4073;
  dell.native = displays::Size{1920, 1080};
  displays::Display panel;
  panel.name = "Color\xff LCD";  // not UTF-8
  panel.vendorId = 0x610;
  panel.productId = 0xa050;
  panel.builtIn = true;
  panel.kind = displays::MacKind::appleSilicon;
  return {
      {dell, {"/S/DisplayVendorID-10ac/DisplayProductID-4073", override::FileState::changed}, {}},
      {panel, {"/L/DisplayVendorID-610/DisplayProductID-a050", override::FileState::none}, {}}};
}

TEST(Output, DisplaysAsTextAndJson) {
  EXPECT_EQ(displaysText(twoDisplays()),
            "1  DELL U2312HM — 10ac:4073 — 1920×1080\n"
            "    Intel  外接\n"
            "    配置文件：/S/DisplayVendorID-10ac/DisplayProductID-4073（安装后已被修改）\n"
            "2  Color\xef\xbf\xbd LCD — 610:a050（内建）\n"
            "    Apple 芯片  内建  原生分辨率未知\n"
            "    配置文件：/L/DisplayVendorID-610/DisplayProductID-a050（未安装）\n");
  EXPECT_EQ(displaysText({}), "（没有显示器）\n");

  const json j = json::parse(displaysJson(twoDisplays()));
  ASSERT_EQ(j.at("displays").size(), 2u);
  const json& dell = j["displays"][0];
  EXPECT_EQ(dell.at("index"), 1);
  EXPECT_EQ(dell.at("name"), "DELL U2312HM");
  EXPECT_EQ(dell.at("vendorId"), 0x10ac);
  EXPECT_EQ(dell.at("productId"), 0x4073);
  EXPECT_EQ(dell.at("ids"), "10ac:4073");
  EXPECT_EQ(dell.at("native"), json({{"width", 1920}, {"height", 1080}}));
  EXPECT_EQ(dell.at("builtIn"), false);
  EXPECT_EQ(dell.at("kind"), "intel");
  EXPECT_EQ(dell.at("override").at("state"), "changed");
  const json& panel = j["displays"][1];
  EXPECT_EQ(panel.at("name"), "Color\xef\xbf\xbd LCD");
  EXPECT_TRUE(panel.at("native").is_null());
  EXPECT_EQ(panel.at("kind"), "apple-silicon");
  EXPECT_EQ(panel.at("override").at("path"), "/L/DisplayVendorID-610/DisplayProductID-a050");
  EXPECT_EQ(panel.at("override").at("state"), "none");
  EXPECT_EQ(json::parse(displaysJson({})),
            json({{"currentModes", "not-asked"}, {"displays", json::array()}}));
}

TEST(Output, ANameCannotSteerTheTerminal) {
  // A display names itself: its EDID (or a hand-edited record) may hold an
  // escape sequence, a NUL or a right-to-left override.
  std::vector<DisplayEntry> entries = twoDisplays();
  entries[0].display.name = std::string("Evil\x1b[2J\0\xe2\x80\xaeName", 16);
  const std::string text = displaysText(entries);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(text.find(std::string(1, '\0')), std::string::npos) << text;
  EXPECT_EQ(text.find("\xe2\x80\xae"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("1  Evil\\u001b[2J\\u0000\\u202eName — 10ac:4073", 0), 0u) << text;
  // JSON carries the name itself, escaped as JSON escapes it.
  EXPECT_EQ(json::parse(displaysJson(entries))["displays"][0].at("name"), entries[0].display.name);
}

TEST(Output, StatusWithThePlan) {
  SystemFacts f;
  f.hostName = "Mac-Studio";
  f.version = "15.1";
  f.build = "24B83";
  f.architecture = "arm64";
  f.appleSilicon = true;
  const override::InstallPlan plan = override::planFor(f.version, true);
  EXPECT_EQ(statusText(f, plan),
            "主机名：Mac-Studio\n"
            "系统版本：15.1（24B83）\n"
            "架构：arm64（Apple 芯片）\n"
            // As the window's lights: neither needed on this Mac.
            "SIP：已开启，无需关闭\n"
            "DisplayResolution：未开启，本机无需开启\n"
            "配置文件目录：/Library/Displays/Contents/Resources/Overrides\n"
            "需要关闭 SIP：否\n"
            "需要开启 DisplayResolution：否\n"
            "需要重新挂载系统卷：否\n");
  const json j = json::parse(statusJson(f, plan));
  EXPECT_EQ(j.at("hostName"), "Mac-Studio");
  EXPECT_EQ(j.at("version"), "15.1");
  EXPECT_EQ(j.at("build"), "24B83");
  EXPECT_EQ(j.at("architecture"), "arm64");
  EXPECT_EQ(j.at("appleSilicon"), true);
  EXPECT_EQ(j.at("sipDisabled"), false);
  EXPECT_EQ(j.at("displayResolutionEnabled"), false);
  EXPECT_EQ(j.at("plan"), json({{"overridesFolder", plan.overridesFolder},
                                {"sipMustBeDisabled", false},
                                {"displayResolutionRequired", false},
                                {"remountSystemVolume", false},
                                {"fileMayBeIgnored", false}}));
  f.architecture.clear();
  EXPECT_TRUE(json::parse(statusJson(f, plan)).at("architecture").is_null());
}

// Sets a POSIX time zone for the test's time (no zone database needed).
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ZoneForTest() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(Output, BackupsAsTextAndJson) {
  const ZoneForTest zone("CST-8");
  override::InstallRecord r;
  r.when = "2024-03-07T09:05:02";
  r.vendorId = 0x10ac;
  r.productId = 0x4073;
  r.displayName = "DELL U2312HM";
  r.installedPath = "/S/DisplayVendorID-10ac/DisplayProductID-4073";
  r.installedSha256 = std::string(64, 'a');
  override::InstallRecord second = r;
  second.backupPath = "/B/2024-03-08_10-00-00/S/DisplayVendorID-10ac/DisplayProductID-4073";
  second.installedCopy = "/B/2024-03-08_10-00-00/installed/DisplayProductID-4073";
  second.pending = true;
  EXPECT_EQ(
      backupsText({r, second}),
      "2024-03-07T09:05:02  DELL U2312HM  10ac:4073\n"
      "    安装的文件：/S/DisplayVendorID-10ac/DisplayProductID-4073\n"
      "    SHA-256：" +
          std::string(64, 'a') +
          "\n"
          "    安装前的文件：（安装前没有文件）\n"
          "2024-03-07T09:05:02  DELL U2312HM  10ac:4073（等待确认）\n"
          "    安装的文件：/S/DisplayVendorID-10ac/DisplayProductID-4073\n"
          "    SHA-256：" +
          std::string(64, 'a') +
          "\n"
          "    安装前的文件：/B/2024-03-08_10-00-00/S/DisplayVendorID-10ac/DisplayProductID-4073\n"
          "    安装文件的副本：/B/2024-03-08_10-00-00/installed/DisplayProductID-4073\n");
  EXPECT_EQ(backupsText({}), "没有安装记录\n");
  const json j = json::parse(backupsJson("/B/manifest.json", {r, second}));
  EXPECT_EQ(j.at("manifest"), "/B/manifest.json");
  ASSERT_EQ(j.at("records").size(), 2u);
  // The record's local time, with the offset JSON readers need.
  EXPECT_EQ(j["records"][0], json({{"when", "2024-03-07T09:05:02+08:00"},
                                   {"vendorId", 0x10ac},
                                   {"productId", 0x4073},
                                   {"ids", "10ac:4073"},
                                   {"displayName", "DELL U2312HM"},
                                   {"installedPath", r.installedPath},
                                   {"installedSha256", r.installedSha256},
                                   {"backupPath", nullptr},
                                   {"installedCopy", nullptr},
                                   {"pending", false}}));
  EXPECT_EQ(j["records"][1].at("backupPath"), *second.backupPath);
  EXPECT_EQ(j["records"][1].at("pending"), true);
}

TEST(Output, SelectionErrorsListWhatTheSelectorCouldMean) {
  std::vector<displays::Display> list;
  for (const DisplayEntry& e : twoDisplays()) list.push_back(e.display);
  EXPECT_EQ(selectionError("odyssey", list, {}),
            "没有与“odyssey”匹配的显示器。现有的显示器：\n"
            "  1  DELL U2312HM — 10ac:4073 — 1920×1080\n"
            "  2  Color\xef\xbf\xbd LCD — 610:a050（内建）\n");
  EXPECT_EQ(selectionError("l", list, {0, 1}),
            "“l”匹配多台显示器，请用序号选择：\n"
            "  1  DELL U2312HM — 10ac:4073 — 1920×1080\n"
            "  2  Color\xef\xbf\xbd LCD — 610:a050（内建）\n");
}

TEST(Output, TheFactsAfterTheRestartInDisplaysAndStatus) {
  std::vector<DisplayEntry> entries = twoDisplays();
  override::InstallStatus& gone = entries[0].afterRestart;
  gone.state = override::FileState::missing;
  gone.path = "/S/DisplayVendorID-10ac/DisplayProductID-4073";
  gone.recordedFile = "<plist/>";
  gone.line = "安装过的配置文件不见了";
  override::InstallStatus& inUse = entries[1].afterRestart;
  displays::CurrentMode m;
  m.backing = {3024, 1964};
  m.looksLike = {1512, 982};
  m.refreshHz = 120.0;
  m.mainDisplay = true;
  inUse.current = m;
  inUse.hidpiInUse = true;
  inUse.line = "在用 HiDPI：看起来像 1512×982";

  const json j = json::parse(displaysJson(entries, displays::ModesResult::read));
  EXPECT_EQ(j.at("currentModes"), "read");
  const json& a = j["displays"][0].at("afterRestart");
  EXPECT_EQ(a.at("state"), "missing");
  EXPECT_EQ(a.at("path"), "/S/DisplayVendorID-10ac/DisplayProductID-4073");
  EXPECT_EQ(a.at("reinstall"), true);
  // No file: neither well formed nor not.
  EXPECT_TRUE(a.at("wellFormed").is_null());
  EXPECT_EQ(a.at("noteState"), "missing");
  EXPECT_TRUE(a.at("mode").is_null());
  EXPECT_EQ(a.at("hidpiInUse"), false);
  const json& b = j["displays"][1].at("afterRestart");
  EXPECT_EQ(b.at("mode"), json({{"backing", {{"width", 3024}, {"height", 1964}}},
                                {"looksLike", {{"width", 1512}, {"height", 982}}},
                                {"refreshHz", 120.0},
                                {"main", true}}));
  EXPECT_EQ(b.at("hidpiInUse"), true);
  EXPECT_EQ(b.at("noteState"), "hidpi-in-use");
  EXPECT_EQ(b.at("note"), "在用 HiDPI：看起来像 1512×982");
  EXPECT_NE(displaysText(entries).find("    重启后：在用 HiDPI：看起来像 1512×982\n"),
            std::string::npos);

  const override::InstallPlan plan = override::planFor("15.1", true);
  const json st = json::parse(statusJson({}, plan, entries, displays::ModesResult::unavailable));
  EXPECT_EQ(st.at("currentModes"), "unavailable");
  ASSERT_EQ(st.at("displays").size(), 2u);
  EXPECT_EQ(st["displays"][0].at("ids"), "10ac:4073");
  EXPECT_EQ(st["displays"][0].at("afterRestart"), a);
  const std::string text = statusText({}, plan, entries);
  EXPECT_NE(
      text.find("1  DELL U2312HM — 10ac:4073 — 1920×1080\n    重启后：安装过的配置文件不见了\n"),
      std::string::npos)
      << text;
}

// In English each line reads as English writes it: the value inside the
// sentence, "(…)" after a space, ": " after a label.
TEST(Output, InEnglishEachLineIsOneSentence) {
  texts::setLanguage(texts::Language::en);
  std::vector<DisplayEntry> entries = twoDisplays();
  entries[0].afterRestart.line = "the installed override file is gone";
  SystemFacts f;
  f.hostName = "Mac-mini";
  f.version = "10.14.6";
  f.build = "18G103";
  f.architecture = "x86_64";
  f.sipDisabled = true;
  f.displayResolutionEnabled = true;
  override::InstallRecord r;
  r.when = "2024-03-07T09:05:02";
  r.vendorId = 0x10ac;
  r.productId = 0x4073;
  r.displayName = "DELL U2312HM";
  r.installedPath = "/S/P";
  r.installedSha256 = "ab";
  r.pending = true;
  override::InstallRecord backedUp = r;
  backedUp.pending = false;
  backedUp.backupPath = "/B/P";
  backedUp.installedCopy = "/B/installed/P";
  displays::OnlineDisplay online;
  online.currentModeId = 2;
  online.modes = {{2, 960, 540, 1920, 1080, 60}};

  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {displaysText(entries),
       "1  DELL U2312HM — 10ac:4073 — 1920×1080\n"
       "    Intel  external\n"
       "    Override: /S/DisplayVendorID-10ac/DisplayProductID-4073 (changed since the install)\n"
       "    After the restart: the installed override file is gone\n"
       "2  Color\xef\xbf\xbd LCD — 610:a050 (built-in)\n"
       "    Apple silicon  built-in  native resolution unknown\n"
       "    Override: /L/DisplayVendorID-610/DisplayProductID-a050 (not installed)\n"},
      {statusText(f, override::planFor(f.version, false), {entries[1]}),
       "Computer name: Mac-mini\n"
       "macOS version: 10.14.6 (18G103)\n"
       "Architecture: x86_64 (Intel)\n"
       "SIP: Disabled\n"
       "DisplayResolution: On\n"
       "Overrides folder: /System/Library/Displays/Contents/Resources/Overrides\n"
       "SIP must be off: yes\n"
       "DisplayResolution must be on: yes\n"
       "System volume must be remounted: no\n"
       "1  Color\xef\xbf\xbd LCD — 610:a050 (built-in)\n"
       "    After the restart: nothing recorded and no HiDPI mode in use\n"},
      {backupsText({r, backedUp}),
       "2024-03-07T09:05:02  DELL U2312HM  10ac:4073 (waiting to be confirmed)\n"
       "    Installed file: /S/P\n"
       "    SHA-256: ab\n"
       "    File before the install: (none)\n"
       "2024-03-07T09:05:02  DELL U2312HM  10ac:4073\n"
       "    Installed file: /S/P\n"
       "    SHA-256: ab\n"
       "    File before the install: /B/P\n"
       "    Copy of the installed file: /B/installed/P\n"},
      {dryRunText("/S/P", "<plist/>\n", "do shell script", "/tmp/crispen-XXXXXX"),
       "Override file to install: /S/P\n<plist/>\n\n"
       "Script to run with administrator rights (where /tmp/crispen-XXXXXX stands for the "
       "private folder made for the install):\n"
       "do shell script\n\n(dry run: nothing was changed)\n"},
      {modesText({{0, entries[0].display, online}}),
       "1  DELL U2312HM — 10ac:4073 — 1920×1080\n"
       "    Looks like 960×540 (HiDPI) (current)  1920×1080 pixels  60 Hz  ID 2\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
  texts::setLanguage(texts::Language::zh);
}

}  // namespace
}  // namespace crispen::cli
