// macsim's stand-in tools against what the real tools print, since the
// program's parsing is tested against them.
#include <gtest/gtest.h>

#include <fstream>

#include "applescript.h"
#include "host.h"
#include "ioreg_listing.h"
#include "simulated_mac.h"
#include "tools.h"
#include "xauthority.h"

namespace crispen::testing {
namespace {

using macsim::Host;

std::vector<std::string> linesWith(const std::string& text, const std::string& needle) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(needle) != std::string::npos) out.push_back(line);
  }
  return out;
}

Host hostWith(std::vector<std::pair<std::string, int>> displays) {
  Host h;
  for (const auto& [file, depth] : displays) {
    h.displays.push_back({std::string(CRISPEN_FIXTURES) + "/edid/" + file, depth});
  }
  return h;
}

// Width of the tree bars in front of a line: pairs of "| " or "  ".
std::size_t barsWidth(const std::string& line) {
  std::size_t i = 0;
  while (i + 1 < line.size() && (line[i] == '|' || line[i] == ' ') && line[i + 1] == ' ') i += 2;
  return i;
}

TEST(Ioreg, DisplayPropertiesSitWhereTheDepthPutsThem) {
  for (int depth : {2, 5, 8, 11, 14}) {
    SCOPED_TRACE(depth);
    const QJsonObject m = manifestEntry("DEL-4073-128.bin");
    const auto run = macsim::runIoreg({"-l"}, hostWith({{"DEL-4073-128.bin", depth}}), 0);
    ASSERT_EQ(run.status, 0);
    const auto object = linesWith(run.out, "+-o AppleDisplay  <class AppleDisplay, id 0x");
    ASSERT_EQ(object.size(), 1u);
    EXPECT_EQ(barsWidth(object[0]), 2u * depth);
    const auto vendor = linesWith(run.out, "\"DisplayVendorID\" = ");
    ASSERT_EQ(vendor.size(), 1u);
    const std::size_t prefix = 2 * (depth + 2) + 2;
    EXPECT_EQ(vendor[0].find('"'), prefix);
    EXPECT_EQ(vendor[0].substr(0, prefix).find_first_not_of("| "), std::string::npos);
    EXPECT_EQ(vendor[0].substr(prefix),
              "\"DisplayVendorID\" = " + std::to_string(m["vendorId"].toInt()));
    const auto product = linesWith(run.out, "\"DisplayProductID\" = ");
    ASSERT_EQ(product.size(), 1u);
    EXPECT_EQ(product[0].substr(prefix),
              "\"DisplayProductID\" = " + std::to_string(m["productId"].toInt()));
  }
}

TEST(Ioreg, AtDepthElevenTheIdsFillColumns49To60) {
  // What `cut -c 49-60` keeps of the real tool's lines behind an AMD GPU:
  // the vendor ID from column 49 on, the product ID (its key is one letter
  // longer) after one blank.
  for (const char* file : {"SAM-9596-256.bin", "LHC-ffff-256.bin", "LEN-0-128.bin"}) {
    SCOPED_TRACE(file);
    const QJsonObject m = manifestEntry(file);
    const auto run = macsim::runIoreg({"-l"}, hostWith({{file, 11}}), 0);
    const auto vendor = linesWith(run.out, "DisplayVendorID");
    const auto product = linesWith(run.out, "DisplayProductID");
    ASSERT_EQ(vendor.size(), 1u);
    ASSERT_EQ(product.size(), 1u);
    EXPECT_EQ(vendor[0].substr(48, 12), std::to_string(m["vendorId"].toInt()));
    EXPECT_EQ(product[0].substr(48, 12), " " + std::to_string(m["productId"].toInt()));
  }
}

TEST(Ioreg, EdidIsOneUnwrappedLineOfLowercaseHex) {
  for (const char* file : {"AOC-2360-128.bin", "APP-9232-256.bin", "SAM-7256-384.bin"}) {
    const QJsonObject m = manifestEntry(file);
    for (const auto& args : {std::vector<std::string>{"-l"}, std::vector<std::string>{"-lw0"}}) {
      const auto run = macsim::runIoreg(args, hostWith({{file, 8}}), 0);
      const auto edid = linesWith(run.out, "IODisplayEDID");
      ASSERT_EQ(edid.size(), 1u);
      const std::string tail = "\"IODisplayEDID\" = <" + m["hex"].toString().toStdString() + ">";
      ASSERT_GE(edid[0].size(), tail.size());
      EXPECT_EQ(edid[0].substr(edid[0].size() - tail.size()), tail);
    }
  }
}

TEST(Ioreg, ClipsOnlyForATerminalAndNeverWithW0) {
  const Host h = hostWith({{"SAM-7256-384.bin", 8}});
  const auto longest = [](const std::string& text) {
    std::size_t n = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) n = std::max(n, line.size());
    return n;
  };
  EXPECT_GT(longest(macsim::runIoreg({"-l"}, h, 0).out), 768u);  // a pipe
  EXPECT_EQ(longest(macsim::runIoreg({"-l"}, h, 80).out), 80u);   // a terminal
  EXPECT_GT(longest(macsim::runIoreg({"-lw0"}, h, 80).out), 768u);
  EXPECT_EQ(longest(macsim::runIoreg({"-l", "-w", "120"}, h, 80).out), 120u);
  EXPECT_EQ(macsim::runIoreg({"-x"}, h, 0).status, 1);
}

TEST(Ioreg, TwoDisplaysGiveTwoLinesInOrderAndNoneGiveNone) {
  const auto two =
      macsim::runIoreg({"-l"}, hostWith({{"DEL-4073-128.bin", 8}, {"AOC-2360-128.bin", 11}}), 0);
  const auto vendors = linesWith(two.out, "\"DisplayVendorID\"");
  ASSERT_EQ(vendors.size(), 2u);
  EXPECT_NE(vendors[0].find("= 4268"), std::string::npos);
  EXPECT_NE(vendors[1].find("= 1507"), std::string::npos);
  EXPECT_EQ(linesWith(two.out, "IODisplayEDID").size(), 2u);

  const auto none = macsim::runIoreg({"-l"}, hostWith({}), 0);
  EXPECT_EQ(none.status, 0);
  EXPECT_TRUE(linesWith(none.out, "Display").empty());
  EXPECT_FALSE(linesWith(none.out, "+-o Root").empty());
  // Without -l only the object lines.
  EXPECT_TRUE(linesWith(macsim::runIoreg({}, hostWith({{"DEL-4073-128.bin", 8}}), 0).out, "\" = ")
                  .empty());
}

// One entry of an X authority file: family, then four counted fields.
std::string authEntry(unsigned family, const std::string& address, const std::string& number,
                      const std::string& cookie) {
  const auto counted = [](const std::string& f) {
    return std::string{static_cast<char>(f.size() >> 8), static_cast<char>(f.size() & 0xff)} + f;
  };
  return std::string{static_cast<char>(family >> 8), static_cast<char>(family & 0xff)} +
         counted(address) + counted(number) + counted("MIT-MAGIC-COOKIE-1") + counted(cookie);
}

TEST(XAuthority, CookiesServeAnyHostNameAndBrokenFilesAreRefused) {
  // Family 256 is a local host name; the private root has another name.
  const std::string cookie(16, '\x5a');
  const std::string longAddress(300, 'h');  // a length above 255 spans both bytes
  const std::string file = authEntry(256, "build-box", "99", cookie) +
                           authEntry(0, std::string("\x7f\0\0\1", 4), "0", cookie) +
                           authEntry(256, longAddress, "1", cookie);
  const auto any = macsim::cookiesForAnyHost(file);
  ASSERT_TRUE(any);
  EXPECT_EQ(*any, authEntry(0xffff, "build-box", "99", cookie) +
                      authEntry(0xffff, std::string("\x7f\0\0\1", 4), "0", cookie) +
                      authEntry(0xffff, longAddress, "1", cookie));
  EXPECT_FALSE(macsim::cookiesForAnyHost(""));
  EXPECT_FALSE(macsim::cookiesForAnyHost(file.substr(0, file.size() - 1)));  // cut short
  EXPECT_FALSE(macsim::cookiesForAnyHost(file + "\x01"));                   // trailing byte
}

TEST(Csrutil, PrintsTheRealSentences) {
  Host h;
  h.sip = macsim::Sip::disabled;
  EXPECT_EQ(macsim::runCsrutil({"status"}, h).out, "System Integrity Protection status: disabled.\n");
  h.sip = macsim::Sip::enabled;
  EXPECT_EQ(macsim::runCsrutil({"status"}, h).out, "System Integrity Protection status: enabled.\n");
  h.sip = macsim::Sip::custom;
  const std::string custom = macsim::runCsrutil({"status"}, h).out;
  EXPECT_EQ(custom.rfind("System Integrity Protection status: unknown (Custom Configuration).\n\n"
                         "Configuration:\n\tApple Internal: disabled\n\tKext Signing: disabled\n",
                         0),
            0u);
  const std::string end = "leave your machine in an unknown state.\n";
  ASSERT_GE(custom.size(), end.size());
  EXPECT_EQ(custom.substr(custom.size() - end.size()), end);
  EXPECT_NE(macsim::runCsrutil({}, h).status, 0);
}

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
    EXPECT_NE(r.err.find("The domain/default pair of (" + args[1] + ", " + args[2] +
                         ") does not exist"),
              std::string::npos);
  }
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

struct ParseCase {
  const char* source;
  const char* command;
  bool administrator;
};

TEST(AppleScript, ParsesTheDoShellScriptStatement) {
  const ParseCase cases[] = {
      {"do shell script \"true\"", "true", false},
      {"do shell script \"a b\" with administrator privileges", "a b", true},
      {"  DO Shell SCRIPT \"x\"   With Administrator Privileges  \n", "x", true},
      {"do shell script \"say \\\"hi\\\" \\\\ done\"", "say \"hi\" \\ done", false},
      {"do shell script \"a\\nb\\tc\\rd\"", "a\nb\tc\rd", false},
      {"do shell script \"cp ✌️ 中文\"", "cp ✌️ 中文", false},
      {"do shell script \"\"", "", false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.source);
    const auto r = macsim::parseScript(c.source);
    ASSERT_TRUE(std::holds_alternative<macsim::ShellStatement>(r))
        << std::get<macsim::SyntaxError>(r).message;
    EXPECT_EQ(std::get<macsim::ShellStatement>(r).command, c.command);
    EXPECT_EQ(std::get<macsim::ShellStatement>(r).administrator, c.administrator);
  }
}

TEST(AppleScript, AnythingElseIsASyntaxError) {
  for (const char* source : {"", "do shell script", "do shell script \"open", "do shell scrip \"x\"",
                             "display dialog \"x\"", "do shell script \"x\" with administrator",
                             "do shell script \"x\" with privileges", "do shell script \"\\q\"",
                             "do shell script \"x\" & \"y\"", "do shell script \"x\"\nbeep",
                             "do shell script x"}) {
    SCOPED_TRACE(source);
    const auto r = macsim::parseScript(source);
    ASSERT_TRUE(std::holds_alternative<macsim::SyntaxError>(r));
    const std::string text = macsim::syntaxErrorText(std::get<macsim::SyntaxError>(r));
    EXPECT_NE(text.find(": syntax error: "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), " (-2740)");
  }
}

TEST(Osascript, RunsThroughShAndReportsAsTheRealTool) {
  SimulatedMac mac("authorization = deny\n");
  mac.prepare();
  struct Case {
    std::string source;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"do shell script \"echo one; echo two\"", 0, "one\rtwo\n"},
      {"do shell script \"echo $0\"", 0, "/bin/sh\n"},
      {"do shell script \"exit 3\"", 1, ""},
      {"do shell script \"touch /tmp/ran\" with administrator privileges", 1, ""},  // refused
      {"do shell script \"touch /tmp/ran", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const ShellResult r = mac.launch({"--keep"}, {"/usr/bin/osascript", "-e", c.source});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.out);
  }
  EXPECT_FALSE(fs::exists(mac.onDisk("/tmp/ran")));
  // Standard error is the caller's; capture it through the shell.
  const auto err = [&](const std::string& source) {
    return mac
        .launch({"--keep"}, {"/bin/sh", "-c", "/usr/bin/osascript -e \"$1\" 2>&1", "sh", source})
        .output;
  };
  EXPECT_EQ(err("do shell script \"touch /tmp/ran\" with administrator privileges"),
            "0:62: execution error: User canceled. (-128)\n");
  EXPECT_EQ(err("do shell script \"exit 3\""),
            "0:24: execution error: The command exited with a non-zero status. (3)\n");
  EXPECT_EQ(err("do shell script \"echo oops >&2; exit 1\""),
            "0:39: execution error: oops (1)\n");
  EXPECT_NE(err("do shell script \"x").find("syntax error"), std::string::npos);
}

TEST(Osascript, PolicyDecidesAdministratorPrivileges) {
  struct Case {
    const char* host;
    std::vector<std::string> launcherArgs;
    bool runs;
  };
  const Case cases[] = {{"authorization = allow\n", {}, true},
                        {"authorization = deny\n", {"--answer", "allow"}, false},
                        {"authorization = ask\n", {}, false},  // no display, no answer
                        {"authorization = ask\n", {"--answer", "deny"}, false},
                        {"authorization = ask\n", {"--answer", "allow"}, true},
                        {"authorization = ask\nprompt-answer = allow\n", {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + (c.launcherArgs.empty() ? "" : c.launcherArgs[1]));
    SimulatedMac mac(c.host);
    std::vector<std::string> args = c.launcherArgs;
    const ShellResult r = mac.launch(
        args, {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "/usr/bin/osascript", "-e",
               "do shell script \"touch /tmp/ran\" with administrator privileges"});
    EXPECT_EQ(r.status, c.runs ? 0 : 1);
    EXPECT_EQ(fs::exists(mac.onDisk("/tmp/ran")), c.runs);
  }
}

TEST(Mount, RemountsOnlyWithUwAndOnlyWithoutSip) {
  const fs::path dir = freshWorkDir();
  fs::create_directories(dir / "System/Library");
  fs::permissions(dir / "System/Library", fs::perms::owner_read | fs::perms::owner_exec);
  Host h;
  h.productVersion = "10.15.7";
  EXPECT_EQ(macsim::runMount({"-w", "/"}, h, dir / "System").status, 64);
  EXPECT_EQ(macsim::runMount({"-uw", "/Volumes/x"}, h, dir / "System").status, 64);
  h.sip = macsim::Sip::enabled;
  EXPECT_NE(macsim::runMount({"-uw", "/"}, h, dir / "System").status, 0);
  EXPECT_EQ(fs::status(dir / "System/Library").permissions() & fs::perms::owner_write,
            fs::perms::none);
  h.sip = macsim::Sip::disabled;
  EXPECT_EQ(macsim::runMount({"-uw", "/"}, h, dir / "System").status, 0);
  EXPECT_NE(fs::status(dir / "System/Library").permissions() & fs::perms::owner_write,
            fs::perms::none);
  EXPECT_NE(macsim::runMount({}, h, dir / "System").out.find("read-only"), std::string::npos);
}

TEST(HostDescription, ParsesShippedHostsAndReportsMistakesByLine) {
  for (const char* name : {"default", "catalina", "sip-enabled", "two-displays", "no-display"}) {
    std::string error;
    const auto h = macsim::loadHost(std::string(MACSIM_HOSTS) + "/" + name + ".host", &error);
    ASSERT_TRUE(h) << error;
    for (const auto& d : h->displays) EXPECT_TRUE(fs::is_regular_file(d.edidPath)) << d.edidPath;
    // What the launcher hands to the tools reads back the same.
    const auto again = macsim::parseHost(macsim::formatHost(*h), "/", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(macsim::formatHost(*again), macsim::formatHost(*h));
  }
  const struct {
    const char* text;
    const char* error;
  } bad[] = {{"sip = off\n", "line 1: sip"},
             {"# c\n\nhostname = a b\n", "line 3: hostname"},
             {"display = x.bin\n", "line 1: display"},
             {"display = x.bin deep\n", "line 1: display"},
             {"display = x.bin 99\n", "line 1: display"},
             {"colour = red\n", "line 1: unknown key"},
             {"authorization\n", "line 1: expected"}};
  for (const auto& b : bad) {
    std::string error;
    EXPECT_FALSE(macsim::parseHost(b.text, "/", &error)) << b.text;
    EXPECT_EQ(error.rfind(b.error, 0), 0u) << error;
  }
}

TEST(HostDescription, TenFifteenStartsWithAReadOnlySystemVolume) {
  for (const auto& [version, readOnly] : std::vector<std::pair<std::string, bool>>{
           {"10.15", true}, {"10.15.7", true}, {"10.14.6", false}, {"10.150", false},
           {"11.6", false}}) {
    Host h;
    h.productVersion = version;
    EXPECT_EQ(h.systemStartsReadOnly(), readOnly) << version;
  }
  Host h;
  h.systemReadOnly = true;
  EXPECT_TRUE(h.systemStartsReadOnly());
}

}  // namespace
}  // namespace crispen::testing
