// crispenctl's commands over doubles: the host's tools answer from
// fixtures, files are real ones in a scratch folder, and the administrator
// prompt runs the privileged source's shell text with bash (sudo, chown and
// mount are stand-ins), refuses it, or is cancelled.
#include "cli/commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "cli/cli_texts.h"
#include "displays/base64.h"
#include "keep/kept_modes.h"
#include "keep/launch_agent.h"
#include "override/override_texts.h"
#include "override/safety_texts.h"
#include "override/sha256.h"
#include "service/service_texts.h"
#include "service/snapshot.h"
#include "status/probe.h"
#include "support/core_support.h"
#include "support/window_server_double.h"
#include "texts/language.h"

namespace crispen::cli {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using nlohmann::json;

using testkit::FixedClock;

// What every usage error ends with.
constexpr const char* kSeeHelp = "\n使用 crispenctl --help 查看用法\n";

enum class Host { intelMojave, appleSiliconSequoia };

// One simulated Mac and one terminal.
class Mac {
 public:
  explicit Mac(Host host) {
    const bool intel = host == Host::intelMojave;
    shell.commands["hostname"] = {0, "Mac\n"};
    shell.commands[status::kVersionCommand] = {0, intel ? "10.14.6\n" : "15.1\n"};
    shell.commands[status::kBuildCommand] = {0, intel ? "18G103\n" : "24B83\n"};
    shell.commands[service::kMachineCommand] = {0, intel ? "x86_64\n" : "arm64\n"};
    shell.programs[service::kArm64Command] = {0, intel ? "" : "1\n"};
    shell.commands[status::kSipCommand] = {0, intel ? testkit::kSipDisabled : testkit::kSipEnabled};
    shell.commands[service::displayResolutionCommand()] = {0, intel ? "1\n" : ""};
    shell.commands[displays::kIntelDisplaysCommand] = {
        0, testkit::fixture(intel ? "ioreg-a/intel-one.xml" : "ioreg-a/empty-array.xml")};
    shell.commands[displays::kAppleSiliconDisplaysCommand] = {
        0, testkit::fixture("ioreg-a/apple-silicon-laptop.xml")};
    fs::create_directories(overrides());
    fs::create_directories(scratch.path() + "/bin");
    for (const char* stub : {"sudo", "chown", "mount"}) {
      const std::string p = scratch.path() + "/bin/" + stub;
      testkit::writeFile(p, std::string("#!/bin/bash\n") +
                                (std::string(stub) == "sudo" ? "exec \"$@\"\n" : "true\n"));
      fs::permissions(p, fs::perms::owner_all);
    }
    scripts.handler = [this](const std::string& source) { return runShellText(source); };
  }
  // A finished install leaves its private folder, as the window's does.
  ~Mac() {
    const std::regex privateFolder("/tmp/crispen-[A-Za-z0-9]{6}/DisplayVendorID-");
    for (const std::string& s : scripts.sources) {
      std::smatch m;
      if (std::regex_search(s, m, privateFolder)) testkit::removeRunFolder(m.str());
    }
  }

  std::string overrides() const { return scratch.path() + "/Overrides"; }
  std::string backups() const { return scratch.path() + "/Backups"; }
  std::string file(const char* vendorProduct) const {
    const std::string vp = vendorProduct;
    const std::size_t colon = vp.find(':');
    return overrides() + "/DisplayVendorID-" + vp.substr(0, colon) + "/DisplayProductID-" +
           vp.substr(colon + 1);
  }

  int run(const Args& args) {
    out.str("");
    err.str("");
    Seams seams{shell, scripts, disk,      clock,   in,         terminal,
                out,   err,     backups(), "1.0.0", overrides()};
    seams.windowServer = windowServer;
    seams.steadyClock = &steady;
    seams.answers = answers;
    seams.home = scratch.path() + "/home";
    seams.executable = "/usr/local/bin/crispenctl";
    return runCli(args, seams);
  }
  std::string stdoutText() const { return out.str(); }
  std::string stderrText() const { return err.str(); }

  // Every file of the overrides and Backups folders with its bytes.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const std::string& folder : {overrides(), backups()}) {
      if (!fs::exists(folder)) continue;
      for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) all[e.path().string()] = testkit::readFile(e.path().string());
      }
    }
    return all;
  }

  testkit::ScratchFolder scratch;
  testkit::FakeShell shell;
  testkit::FakeScripts scripts;
  exec::PosixDisk disk;
  FixedClock clock;
  std::istringstream in;
  bool terminal = false;
  // No window server unless a test gives one.
  displays::WindowServer* windowServer = nullptr;
  testkit::ManualSteadyClock steady;
  Answers* answers = nullptr;

 private:
  bool runShellText(const std::string& code) {
    const std::string prefix = "do shell script \"";
    const std::string suffix = "\" with administrator privileges";
    std::string text;
    for (std::size_t i = prefix.size(); i + suffix.size() < code.size(); ++i) {
      if (code[i] == '\\') ++i;
      text += code[i];
    }
    const std::string script = scratch.path() + "/script";
    testkit::writeFile(script,
                       "export PATH='" + scratch.path() + "/bin':\"$PATH\"\n" + text + "\n");
    const int status = std::system(("bash '" + script + "' 2>/dev/null").c_str());
    EXPECT_TRUE(fs::remove(script));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::ostringstream out, err;
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string recordLine(std::uint32_t w, std::uint32_t h) {
  const std::string r = testkit::record(w, h);
  return displays::base64Encode(std::vector<std::uint8_t>(r.begin(), r.end()));
}

const Args kInstallDell{"install",   "--display", "10ac:4073", "--looks-like",
                        "1920x1080", "--mode",    "2560x1440"};

Args with(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

TEST(Install, WithYesInstallsTheWindowsFileLogsAndRecordsIt) {
  Mac mac(Host::intelMojave);
  ASSERT_EQ(mac.run(with(kInstallDell, {"--yes"})), kExitDone) << mac.stderrText();
  const testkit::EdidSample& dell = testkit::edidSample("DEL-4073-128.bin");
  EXPECT_EQ(testkit::readFile(mac.file("10ac:4073")),
            testkit::expectedOverride("16499", "4268", dell.base64Line,
                                      {recordLine(3840, 2160), recordLine(2560, 1440)}));
  const std::string out = mac.stdoutText();
  EXPECT_EQ(out.rfind(override::kWelcome.zh(), 0), 0u) << out;
  EXPECT_TRUE(has(out, "分辨率:   3840x2160   2560x1440   "));
  EXPECT_TRUE(
      has(out, std::string(override::kInstalled) + "\n已安装：" + mac.file("10ac:4073") + "\n"))
      << out;
  EXPECT_EQ(mac.scripts.sources.size(), 1u);

  ASSERT_EQ(mac.run({"backups", "--json"}), kExitDone);
  const json records = json::parse(mac.stdoutText()).at("records");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("installedPath"), mac.file("10ac:4073"));
  EXPECT_EQ(records[0].at("pending"), false);

  ASSERT_EQ(mac.run({"displays", "--json"}), kExitDone);
  EXPECT_EQ(json::parse(mac.stdoutText())["displays"][0]["override"]["state"], "matches");
  testkit::writeFile(mac.file("10ac:4073"), "edited");
  ASSERT_EQ(mac.run({"displays"}), kExitDone);
  EXPECT_TRUE(has(mac.stdoutText(), "（安装后已被修改）")) << mac.stdoutText();
}

TEST(Install, AsksOnTheTerminalBeforeAnythingChanges) {
  for (const char* answer : {"y\n", "n\n", "\n", ""}) {
    Mac mac(Host::intelMojave);
    mac.terminal = true;
    mac.in.str(answer);
    const int status = mac.run(kInstallDell);
    EXPECT_TRUE(has(mac.stderrText(),
                    std::string("将以管理员权限把配置文件安装到\n") + mac.file("10ac:4073")))
        << mac.stderrText();
    if (std::string(answer) == "y\n") {
      EXPECT_EQ(status, kExitDone) << mac.stderrText();
      EXPECT_TRUE(fs::exists(mac.file("10ac:4073")));
    } else {
      EXPECT_EQ(status, kExitCancelled) << answer;
      EXPECT_TRUE(mac.files().empty());
      EXPECT_TRUE(mac.scripts.sources.empty());
      EXPECT_TRUE(has(mac.stderrText(), kConfirmDeclined));
    }
  }
}

TEST(Install, WithoutATerminalOrYesRefusesAndChangesNothing) {
  Mac mac(Host::intelMojave);
  EXPECT_EQ(mac.run(kInstallDell), kExitRefused);
  EXPECT_TRUE(has(mac.stderrText(), kNotATerminal)) << mac.stderrText();
  EXPECT_TRUE(mac.files().empty());
  EXPECT_TRUE(mac.scripts.sources.empty());
}

TEST(Install, DryRunPrintsTheFileAndTheScriptAndChangesNothing) {
  for (const Host host : {Host::intelMojave, Host::appleSiliconSequoia}) {
    Mac mac(host);
    const bool intel = host == Host::intelMojave;
    const Args args{"install",   "--display", intel ? "dell" : "1", "--looks-like", "1920x1080",
                    "--dry-run", "--yes"};
    const auto before = mac.files();
    ASSERT_EQ(mac.run(args), kExitDone) << mac.stderrText();
    EXPECT_EQ(mac.files(), before);
    EXPECT_TRUE(mac.scripts.sources.empty());
    EXPECT_FALSE(fs::exists(mac.backups()));
    const std::string out = mac.stdoutText();
    const std::string path = intel ? mac.file("10ac:4073") : mac.file("1c54:2800");
    EXPECT_EQ(out.rfind("将安装的配置文件：" + path + "\n<?xml", 0), 0u) << out;
    EXPECT_TRUE(has(out, recordLine(3840, 2160))) << out;
    EXPECT_TRUE(
        has(out, "（其中 /tmp/crispen-XXXXXX 代表安装时新建的私有文件夹）\ndo shell script "))
        << out;
    EXPECT_TRUE(has(out, "/tmp/crispen-XXXXXX/DisplayVendorID-")) << out;
    EXPECT_TRUE(has(out, "mv -f")) << out;
    // The source shown is the one that would run: it names the digest of
    // the very file shown above it, not an empty one.
    const std::size_t xml = out.find("<?xml");
    const std::size_t end = out.find("</plist>\n", xml);
    ASSERT_NE(end, std::string::npos) << out;
    const std::string file = out.substr(xml, end + 9 - xml);
    EXPECT_TRUE(has(out, override::sha256Hex(file))) << out;
    EXPECT_FALSE(has(out, "!= ''")) << out;
  }
}

TEST(Install, CancelledAtTheAdministratorPromptChangesNothing) {
  Mac mac(Host::intelMojave);
  mac.scripts.handler = nullptr;
  mac.scripts.refusalErrors = testkit::kCancelledErrors;
  EXPECT_EQ(mac.run(with(kInstallDell, {"--yes"})), kExitCancelled);
  EXPECT_TRUE(has(mac.stderrText(), override::safety_texts::kInstallCancelledBody));
  EXPECT_FALSE(fs::exists(mac.file("10ac:4073")));
  ASSERT_EQ(mac.run({"backups", "--json"}), kExitDone);
  EXPECT_TRUE(json::parse(mac.stdoutText()).at("records").empty());
}

TEST(Install, AFailedCopyIsAFailureWithTheScriptsStatusWhenVerbose) {
  Mac mac(Host::intelMojave);
  mac.scripts.handler = nullptr;
  EXPECT_EQ(mac.run(with(kInstallDell, {"--yes"})), kExitFailed);
  const std::string message = std::string("crispenctl：") + override::kInstallFailedTitle + "：" +
                              override::kInstallFailedBody + "\n";
  EXPECT_EQ(mac.stderrText(), message);
  EXPECT_EQ(mac.stdoutText().back(), '\n');
  EXPECT_FALSE(fs::exists(mac.file("10ac:4073")));
  // The tool's status and words follow the message.
  EXPECT_EQ(mac.run(with(kInstallDell, {"--yes", "--verbose"})), kExitFailed);
  const std::string err = mac.stderrText();
  const std::size_t at = err.find(message);
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_TRUE(has(err.substr(at + message.size()), "osascript 退出状态 1：execution error")) << err;
}

TEST(Install, RefusalsAndUsageErrorsComeBeforeAnythingIsAsked) {
  Mac mac(Host::intelMojave);
  mac.terminal = true;
  mac.shell.commands[status::kSipCommand] = {0, testkit::kSipEnabled};
  EXPECT_EQ(mac.run(kInstallDell), kExitRefused);
  EXPECT_TRUE(has(mac.stderrText(), override::kSipOnBody));

  EXPECT_EQ(mac.run({"install", "--display", "lg", "--mode", "1x1"}), kExitUsage);
  EXPECT_TRUE(has(mac.stderrText(), "没有与“lg”匹配的显示器")) << mac.stderrText();
  EXPECT_EQ(mac.run({"install", "--display", "1", "--mode", "0x1080"}), kExitUsage);
  EXPECT_EQ(mac.run({"install", "--display", "9", "--mode", "3840x2160"}), kExitUsage);

  mac.shell.commands[displays::kIntelDisplaysCommand] = {
      0, testkit::fixture("ioreg-a/empty-array.xml")};
  mac.shell.commands[displays::kAppleSiliconDisplaysCommand] = {0, ""};
  mac.shell.commands[status::kSipCommand] = {0, testkit::kSipDisabled};
  // No display at all: the selector names none, a usage error.
  EXPECT_EQ(mac.run(kInstallDell), kExitUsage);
  EXPECT_EQ(mac.stderrText().rfind("crispenctl：没有与“10ac:4073”匹配的显示器", 0), 0u)
      << mac.stderrText();
  EXPECT_TRUE(has(mac.stderrText(), kNoDisplays)) << mac.stderrText();
  EXPECT_TRUE(mac.files().empty());
  EXPECT_TRUE(mac.scripts.sources.empty());
}

TEST(Install, AmbiguousSelectorListsTheMatches) {
  Mac mac(Host::appleSiliconSequoia);
  EXPECT_EQ(mac.run({"install", "--display", "u", "--mode", "3840x2160", "--yes"}), kExitUsage);
  const std::string err = mac.stderrText();
  EXPECT_TRUE(has(err, "“u”匹配多台显示器，请用序号选择：\n  1  M28U — 1c54:2800")) << err;
  EXPECT_TRUE(mac.scripts.sources.empty());
}

// In English each line a command writes reads as English writes it: the
// result, the warnings, the errors with their headline, and with --verbose
// the tools' statuses.
TEST(Commands, InEnglishEachLineIsOneSentence) {
  using Setup = std::function<void(Mac&)>;
  const Setup none = [](Mac&) {};
  const Setup failingScript = [](Mac& m) { m.scripts.handler = nullptr; };
  const struct {
    Args args;
    Setup setup;
    int exit;
    std::vector<std::string> said;  // parts of standard output and error
  } cases[] = {
      {with(kInstallDell, {"--yes"}), none, kExitDone, {"\nInstalled: /"}},
      {{"install", "--display", "1", "--mode", "3001x2000", "--dry-run"},
       none,
       kExitDone,
       {"Warning: 3001×2000 does not match the aspect ratio",
        "Warning: 3001×2000 has an odd width or height", "Override file to install: /"}},
      {{"install", "--display", "1", "--mode", "12x"},
       none,
       kExitUsage,
       {"crispenctl: --mode 12x: "}},
      {with(kInstallDell, {"--yes", "--verbose"}),
       failingScript,
       kExitFailed,
       {std::string("crispenctl: ") + override::kInstallFailedTitle.en() + ": " +
            override::kInstallFailedBody.en() + "\n",
        "osascript exit status 1: execution error"}},
      {{"enable-display-resolution", "--yes", "--verbose"},
       [](Mac& m) {
         m.scripts.handler = nullptr;
         m.scripts.answer = false;
       },
       kExitFailed,
       {"osascript exit status 1: "}},
      {{"keep", "on", "--verbose"},
       [](Mac& m) {
         const keep::AgentSetup setup{keep::KeepPaths{m.scratch.path() + "/home"},
                                      static_cast<unsigned>(::getuid()),
                                      "/usr/local/bin/crispenctl"};
         const std::string launchctl = keep::kLaunchctl;
         m.shell.programs[launchctl + " print " + setup.service()] = {113, ""};
         m.shell.programs[launchctl + " bootstrap " + setup.domain() + " " + setup.plistPath()] = {
             5, "", 0, "Bootstrap failed: 5: Input/output error\n"};
       },
       kExitFailed,
       {"launchctl exit status 5: Bootstrap failed: 5: Input/output error"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Mac mac(Host::intelMojave);
    c.setup(mac);
    EXPECT_EQ(mac.run(with({"--lang", "en"}, c.args)), c.exit);
    const std::string said = mac.stdoutText() + mac.stderrText();
    for (const std::string& part : c.said) EXPECT_TRUE(has(said, part)) << part << "\n" << said;
    EXPECT_FALSE(testkit::containsCjk(said)) << said;
    texts::setLanguage(texts::Language::zh);
  }
  // A looks-like size past the chip's limit: the window's refusal, then how
  // to go on.
  Mac mac(Host::appleSiliconSequoia);
  mac.shell.commands[displays::kAppleSiliconDisplaysCommand] = {
      0, testkit::fixture("ioreg-a/limit-flat.xml")};
  EXPECT_EQ(mac.run({"--lang", "en", "install", "--display", "1", "--looks-like", "3840x2160"}),
            kExitRefused);
  EXPECT_TRUE(has(mac.stderrText(), ".\nTo install it anyway, add --force\n")) << mac.stderrText();
  texts::setLanguage(texts::Language::zh);
}

TEST(Install, TheWindowsHintsAreWarningsOnStandardError) {
  Mac mac(Host::intelMojave);
  ASSERT_EQ(mac.run({"install", "--display", "1", "--mode", "3001x2000", "--dry-run"}), kExitDone);
  const std::string err = mac.stderrText();
  EXPECT_TRUE(has(err, "警告：3001×2000 的宽高比与")) << err;
  EXPECT_TRUE(has(err, "警告：3001×2000 的宽或高是奇数")) << err;
}

TEST(Install, ALooksLikeSizePastTheChipsLimitNeedsForce) {
  Mac mac(Host::appleSiliconSequoia);
  // The chip draws at most 6144 pixels wide.
  mac.shell.commands[displays::kAppleSiliconDisplaysCommand] = {
      0, testkit::fixture("ioreg-a/limit-flat.xml")};
  const Args args{"install", "--display", "1", "--looks-like", "3840x2160", "--dry-run"};
  EXPECT_EQ(mac.run(args), kExitRefused);
  EXPECT_TRUE(has(mac.stderrText(), "\n如仍要安装，请加上 --force")) << mac.stderrText();
  EXPECT_EQ(mac.run(with(args, {"--force"})), kExitDone) << mac.stderrText();
}

TEST(Restore, UndoesTheLastInstallAfterAskingAndThenHasNothingLeft) {
  Mac mac(Host::appleSiliconSequoia);
  ASSERT_EQ(mac.run({"install", "--display", "m28u", "--looks-like", "1920x1080", "--yes"}),
            kExitDone)
      << mac.stderrText();
  const std::string file = mac.file("1c54:2800");
  ASSERT_TRUE(fs::exists(file)) << mac.stdoutText();

  EXPECT_EQ(mac.run({"restore", "--display", "m28u"}), kExitRefused);
  EXPECT_TRUE(has(mac.stderrText(), kNotATerminal));
  mac.terminal = true;
  mac.in.str("y\n");
  ASSERT_EQ(mac.run({"restore", "--display", "m28u"}), kExitDone) << mac.stderrText();
  EXPECT_TRUE(has(mac.stderrText(), override::safety_texts::kRemoveHead)) << mac.stderrText();
  // The window's log, without its first line of nothing but the mark.
  EXPECT_EQ(mac.stdoutText().rfind("已删除配置文件 " + file, 0), 0u) << mac.stdoutText();
  EXPECT_FALSE(fs::exists(file));

  EXPECT_EQ(mac.run({"restore", "--display", "m28u", "--yes"}), kExitRefused);
  EXPECT_TRUE(has(mac.stderrText(), override::safety_texts::kNothingToRestoreBody));
}

TEST(Restore, CancelledAtThePromptLeavesTheFile) {
  Mac mac(Host::appleSiliconSequoia);
  ASSERT_EQ(mac.run({"install", "--display", "m28u", "--mode", "3840x2160", "--yes"}), kExitDone);
  mac.scripts.handler = nullptr;
  mac.scripts.refusalErrors = testkit::kCancelledErrors;
  EXPECT_EQ(mac.run({"restore", "--display", "m28u", "--yes"}), kExitCancelled);
  EXPECT_TRUE(has(mac.stderrText(), override::safety_texts::kRestoreCancelledBody));
  EXPECT_TRUE(fs::exists(mac.file("1c54:2800")));
}

// The DisplayResolution switch an install refused for it points to: asked
// first, then the window's privileged source; each ending its exit status.
TEST(EnableDisplayResolution, AsksThenRunsTheWindowsSource) {
  Mac mac(Host::intelMojave);
  EXPECT_EQ(mac.run({"enable-display-resolution"}), kExitRefused);
  EXPECT_TRUE(mac.scripts.sources.empty());
  EXPECT_TRUE(has(mac.stderrText(), kNotATerminal)) << mac.stderrText();

  mac.scripts.handler = nullptr;
  mac.scripts.answer = true;
  EXPECT_EQ(mac.run({"enable-display-resolution", "--yes"}), kExitDone);
  EXPECT_EQ(mac.stdoutText(), std::string(kDisplayResolutionEnabled) + "\n");
  ASSERT_EQ(mac.scripts.sources.size(), 1u);
  EXPECT_TRUE(has(mac.scripts.sources[0], "DisplayResolutionEnabled -bool true"));

  mac.scripts.answer = false;
  EXPECT_EQ(mac.run({"enable-display-resolution", "--yes"}), kExitFailed);
  EXPECT_TRUE(has(mac.stderrText(), service::kDrFailedBody)) << mac.stderrText();
  mac.scripts.refusalErrors = testkit::kCancelledErrors;
  EXPECT_EQ(mac.run({"enable-display-resolution", "--yes"}), kExitCancelled);
  EXPECT_EQ(mac.run({"enable-display-resolution", "--display", "1"}), kExitUsage);
  EXPECT_EQ(mac.run({"enable-display-resolution", "--help"}), kExitDone);
  EXPECT_EQ(mac.stdoutText(), kEnableDisplayResolutionHelp);
}

// The listing runs a process per command it reads: of the system only the
// version, which places each display's file, and the kind of processor,
// which says which registry to read; the current modes; the registry once.
TEST(Displays, ReadsOfTheSystemOnlyTheVersion) {
  Mac mac(Host::appleSiliconSequoia);
  ASSERT_EQ(mac.run({"displays", "--json"}), kExitDone);
  ASSERT_EQ(mac.shell.calls.size(), 4u);
  EXPECT_EQ(mac.shell.count(status::kVersionCommand), 1u);
  EXPECT_EQ(mac.shell.count(service::kArm64Command), 1u);
  EXPECT_EQ(mac.shell.count(displays::currentModesScript()), 1u);
  EXPECT_EQ(mac.shell.count(displays::kAppleSiliconDisplaysCommand), 1u);
  const json listed = json::parse(mac.stdoutText())["displays"];
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed[0]["kind"], "apple-silicon");
  EXPECT_EQ(listed[0]["override"]["state"], "none");
}

TEST(Reinstall, PutsBackTheRecordedBytesOnlyWhenTheFileIsGoneOrChanged) {
  Mac mac(Host::appleSiliconSequoia);
  EXPECT_EQ(mac.run({"reinstall", "--display", "m28u", "--yes"}), kExitRefused);
  EXPECT_TRUE(has(mac.stderrText(), service::kNothingToReinstall)) << mac.stderrText();
  ASSERT_EQ(mac.run({"install", "--display", "m28u", "--looks-like", "1920x1080", "--yes"}),
            kExitDone);
  const std::string file = mac.file("1c54:2800");
  const std::string installed = testkit::readFile(file);
  // As installed: nothing to put back.
  EXPECT_EQ(mac.run({"reinstall", "--display", "m28u", "--yes"}), kExitRefused);

  testkit::writeFile(file, "changed by hand\n");
  ASSERT_EQ(mac.run({"reinstall", "--display", "m28u", "--yes"}), kExitDone) << mac.stderrText();
  EXPECT_EQ(testkit::readFile(file), installed);
  ASSERT_EQ(mac.run({"backups", "--json"}), kExitDone);
  EXPECT_EQ(json::parse(mac.stdoutText()).at("records").size(), 2u);
  EXPECT_EQ(mac.run({"reinstall", "--help"}), kExitDone);
  EXPECT_EQ(mac.stdoutText(), kReinstallHelp);
}

TEST(Commands, StatusHelpVersionAndADamagedRecord) {
  Mac mac(Host::appleSiliconSequoia);
  ASSERT_EQ(mac.run({"status", "--json"}), kExitDone);
  const json s = json::parse(mac.stdoutText());
  EXPECT_EQ(s.at("version"), "15.1");
  EXPECT_EQ(s.at("appleSilicon"), true);
  EXPECT_EQ(s.at("plan").at("overridesFolder"), mac.overrides());
  EXPECT_EQ(s.at("plan").at("sipMustBeDisabled"), false);

  EXPECT_EQ(mac.run({"--version"}), kExitDone);
  EXPECT_EQ(mac.stdoutText(), "crispenctl 1.0.0\n");
  EXPECT_EQ(mac.run({"restore", "--help"}), kExitDone);
  EXPECT_EQ(mac.stdoutText(), kRestoreHelp);
  EXPECT_EQ(mac.run({"bogus"}), kExitUsage);
  EXPECT_EQ(mac.stderrText(), std::string("crispenctl：未知的命令：bogus") + kSeeHelp);

  fs::create_directories(mac.backups());
  testkit::writeFile(mac.backups() + "/manifest.json", "{not json");
  EXPECT_EQ(mac.run({"backups"}), kExitFailed);
  EXPECT_TRUE(has(mac.stderrText(), "已损坏")) << mac.stderrText();
  EXPECT_EQ(testkit::readFile(mac.backups() + "/manifest.json"), "{not json");
}

// With --lang en, nothing crispenctl writes is Chinese: every command, its
// help, its refusals and its errors, on both kinds of Mac. --lang zh and no
// --lang speak Chinese.
TEST(Commands, InEnglishNothingWrittenIsChinese) {
  struct Case {
    Args command;
    int exit;
  };
  const Case kCommands[] = {
      {{"--help"}, kExitDone},
      {{"displays"}, kExitDone},
      {{"displays", "--json"}, kExitDone},
      {{"status"}, kExitDone},
      {{"backups"}, kExitDone},
      {{"displays", "--help"}, kExitDone},
      {{"status", "--help"}, kExitDone},
      {{"install", "--help"}, kExitDone},
      {{"restore", "--help"}, kExitDone},
      {{"backups", "--help"}, kExitDone},
      {{"reinstall", "--help"}, kExitDone},
      {{"bogus"}, kExitUsage},
      {{"install", "--display", "nothing-like-it", "--mode", "3840x2160"}, kExitUsage},
      {{"install", "--display", "1"}, kExitUsage},
      {{"install", "--display", "1", "--mode", "12x"}, kExitUsage},
      {{"install", "--display", "1", "--mode", "3841x2161", "--dry-run"}, kExitDone},
      {{"install", "--display", "1", "--looks-like", "4000x2250"}, kExitRefused},
      {{"install", "--display", "1", "--looks-like", "1920x1080"}, kExitRefused},
      {{"install", "--display", "1", "--looks-like", "1920x1080", "--yes"}, kExitDone},
      {{"backups"}, kExitDone},
      {{"displays"}, kExitDone},
      {{"status"}, kExitDone},
      {{"reinstall", "--display", "1", "--yes"}, kExitRefused},
      {{"restore", "--display", "1"}, kExitRefused},
      {{"restore", "--display", "1", "--yes"}, kExitDone},
      {{"restore", "--display", "1", "--yes"}, kExitRefused},
      {{"modes", "--help"}, kExitDone},
      {{"help", "use"}, kExitDone},
      {{"keep", "--help"}, kExitDone},
      {{"modes"}, kExitFailed},  // no window server
      {{"use", "--display", "1", "--looks-like", "1920x1080", "--yes"}, kExitFailed},
      {{"use", "--display", "1", "--mode-id", "x"}, kExitUsage},
      {{"keep", "status"}, kExitDone},
      {{"keep", "status", "--json"}, kExitDone},
  };
  for (const Host host : {Host::intelMojave, Host::appleSiliconSequoia}) {
    Mac mac(host);
    for (const Case& c : kCommands) {
      EXPECT_EQ(mac.run(with({"--lang", "en"}, c.command)), c.exit)
          << ::testing::PrintToString(c.command);
      const std::string said = mac.stdoutText() + mac.stderrText();
      EXPECT_FALSE(testkit::containsCjk(said)) << ::testing::PrintToString(c.command) << "\n"
                                               << said;
    }
    texts::setLanguage(texts::Language::zh);
  }
  Mac mac(Host::intelMojave);
  EXPECT_EQ(mac.run({"--lang", "en", "bogus"}), kExitUsage);
  EXPECT_EQ(mac.stderrText(),
            "crispenctl: Unknown command: bogus\nSee crispenctl --help for usage\n");
  EXPECT_EQ(mac.run({"--lang=zh", "bogus"}), kExitUsage);
  EXPECT_EQ(mac.stderrText(), std::string("crispenctl：未知的命令：bogus") + kSeeHelp);
  EXPECT_EQ(mac.run({"--lang", "fr", "status"}), kExitUsage);
  EXPECT_EQ(mac.stderrText(), std::string("crispenctl：--lang 只能是 zh 或 en：fr") + kSeeHelp);
  EXPECT_EQ(mac.run({"--lang"}), kExitUsage);
  // After the command too.
  EXPECT_EQ(mac.run({"bogus-free", "--lang", "en"}), kExitUsage);
  EXPECT_EQ(mac.stderrText(),
            "crispenctl: Unknown command: bogus-free\nSee crispenctl --help for usage\n");
  EXPECT_EQ(mac.run({"status", "--lang=en", "--json"}), kExitDone);
  EXPECT_EQ(texts::currentLanguage(), texts::Language::en);
  texts::setLanguage(texts::Language::zh);
}

// The Dell of the Intel fixture as the window server lists it: native
// 1920×1080 and a HiDPI 960×540 beside a normal one.
constexpr std::uint64_t kDellId = 0x42000007;
constexpr std::uint64_t kDellNative = 0x61000001;
constexpr std::uint64_t kDellHidpi = 0x61000002;
constexpr std::uint64_t kDellFlat = 0x61000003;

testkit::FakeWindowServer dellServer() {
  testkit::FakeWindowServer ws;
  displays::OnlineDisplay d;
  d.id = kDellId;
  d.vendor = 0x10ac;
  d.product = 0x4073;
  d.currentModeId = kDellNative;
  d.modes = {{kDellNative, 1920, 1080, 1920, 1080, 60, true},
             {kDellFlat, 960, 540, 960, 540, 60},
             {kDellHidpi, 960, 540, 1920, 1080, 60}};
  ws.displays.push_back(d);
  return ws;
}

// Answers from a script; a timeout moves the test's clock on by what was
// waited for.
class ScriptedAnswers final : public Answers {
 public:
  ScriptedAnswers(testkit::ManualSteadyClock& clock, std::vector<std::optional<std::string>> lines)
      : clock_(clock), lines_(std::move(lines)) {}
  Got next(std::chrono::milliseconds timeout, std::string& line) override {
    if (at_ >= lines_.size()) return Got::ended;
    const std::optional<std::string>& next = lines_[at_++];
    if (!next) {
      clock_.advance(timeout);
      return Got::timedOut;
    }
    line = *next;
    return Got::line;
  }

 private:
  testkit::ManualSteadyClock& clock_;
  std::vector<std::optional<std::string>> lines_;
  std::size_t at_ = 0;
};

std::uint64_t dellMode(testkit::FakeWindowServer& ws) { return ws.find(kDellId)->currentModeId; }

// Every command's ending, once as text and once as JSON: the error in one
// form on standard error ("crispenctl：" and the message, nothing else
// there), nothing on standard output but the result, and with --json one
// object whose outcome, step and cause say the same; --quiet leaves
// standard output empty and keeps the error.
TEST(Messages, EachCommandsOutcomeInOneFormAsTextAndAsJson) {
  using Setup = std::function<void(Mac&, testkit::FakeWindowServer&)>;
  const Setup none = [](Mac&, testkit::FakeWindowServer&) {};
  struct Case {
    const char* name;
    Args args;
    Setup setup;
    int status;
    const char* outcome;
    std::optional<std::string> step;
    std::string message;  // the error's text after "crispenctl："; empty when done
    std::string result;   // what standard output holds as text (a part of it)
  };
  const Case cases[] = {
      {"install done", with(kInstallDell, {"--yes"}), none, kExitDone, "done", std::nullopt, "",
       "已安装："},
      {"install refused (SIP)", with(kInstallDell, {"--yes"}),
       [](Mac& m, testkit::FakeWindowServer&) {
         m.shell.commands[status::kSipCommand] = {0, testkit::kSipEnabled};
       },
       kExitRefused, "refused", "preconditions", override::kSipOnBody, ""},
      {"install cancelled at the prompt", with(kInstallDell, {"--yes"}),
       [](Mac& m, testkit::FakeWindowServer&) {
         m.scripts.handler = nullptr;
         m.scripts.refusalErrors = testkit::kCancelledErrors;
       },
       kExitCancelled, "cancelled", "copy", override::safety_texts::kInstallCancelledBody, ""},
      {"install without a terminal", kInstallDell, none, kExitRefused, "refused", "preconditions",
       kNotATerminal, ""},
      {"install names no display",
       {"install", "--display", "lg", "--mode", "3840x2160", "--yes"},
       none,
       kExitUsage,
       "usage",
       std::nullopt,
       "没有与“lg”匹配的显示器",
       ""},
      {"restore with nothing to restore",
       {"restore", "--display", "1", "--yes"},
       none,
       kExitRefused,
       "refused",
       "preconditions",
       override::safety_texts::kNothingToRestoreBody,
       ""},
      {"reinstall with nothing to put back",
       {"reinstall", "--display", "1", "--yes"},
       none,
       kExitRefused,
       "refused",
       "preconditions",
       service::kNothingToReinstall,
       ""},
      {"enable-display-resolution failed",
       {"enable-display-resolution", "--yes"},
       [](Mac& m, testkit::FakeWindowServer&) {
         m.scripts.handler = nullptr;
         m.scripts.answer = false;
       },
       kExitFailed,
       "failed",
       "copy",
       service::kDrFailedBody,
       ""},
      {"use --yes",
       {"use", "--display", "1", "--looks-like", "960x540", "--yes"},
       none,
       kExitDone,
       "done",
       std::nullopt,
       "",
       "已切换到 看起来像 960×540（HiDPI）\n"},
      {"use an unknown size",
       {"use", "--display", "1", "--looks-like", "1280x720", "--yes"},
       none,
       kExitRefused,
       "refused",
       "preconditions",
       "这台显示器没有这个尺寸的模式：看起来像 1280×720",
       ""},
      {"use an unknown ID",
       {"use", "--display", "1", "--mode-id", "5", "--yes"},
       none,
       kExitRefused,
       "refused",
       "preconditions",
       "这台显示器没有这个 ID 的模式：5",
       ""},
      {"use without a terminal",
       {"use", "--display", "1", "--looks-like", "960x540"},
       none,
       kExitRefused,
       "refused",
       "preconditions",
       kUseNotATerminal,
       ""},
      {"use, the window server fails",
       {"use", "--display", "1", "--looks-like", "960x540", "--yes"},
       [](Mac&, testkit::FakeWindowServer& ws) {
         ws.failSet = displays::ModeError{displays::ModeError::Kind::failed, "busy"};
       },
       kExitFailed,
       "failed",
       "switch",
       "切换显示模式失败：窗口服务器：busy",
       ""},
      {"use, the display is not online",
       {"use", "--display", "1", "--looks-like", "960x540", "--yes"},
       [](Mac&, testkit::FakeWindowServer& ws) { ws.displays.front().product = 1; },
       kExitRefused,
       "refused",
       "preconditions",
       "这台显示器现在没有连接",
       ""},
      {"modes",
       {"modes"},
       none,
       kExitDone,
       "done",
       std::nullopt,
       "",
       "    看起来像 960×540（HiDPI）  1920×1080 像素  60 Hz  ID 1627389954\n"},
      {"keep status",
       {"keep", "status"},
       none,
       kExitDone,
       "done",
       std::nullopt,
       "",
       "已关闭：不会自动恢复显示模式\n"},
  };
  for (const Case& c : cases) {
    for (const char* form : {"text", "json", "quiet"}) {
      SCOPED_TRACE(std::string(c.name) + " as " + form);
      Mac mac(Host::intelMojave);
      testkit::FakeWindowServer ws = dellServer();
      mac.windowServer = &ws;
      mac.shell.programs[std::string(keep::kLaunchctl) + " print gui/" +
                         std::to_string(::getuid()) + "/" + keep::agentLabel()] = {113, ""};
      c.setup(mac, ws);
      Args args = c.args;
      if (std::string(form) != "text") args.push_back(std::string("--") + form);
      EXPECT_EQ(mac.run(args), c.status) << mac.stderrText();
      const std::string err = mac.stderrText();
      if (c.message.empty()) {
        EXPECT_EQ(err, "");
      } else {
        EXPECT_EQ(err.rfind("crispenctl：", 0), 0u) << err;
        EXPECT_TRUE(has(err, c.message)) << err;
        EXPECT_FALSE(has(err, "错误提示")) << err;
      }
      const std::string out = mac.stdoutText();
      if (std::string(form) == "quiet") {
        EXPECT_EQ(out, "");
      } else if (std::string(form) == "text") {
        EXPECT_TRUE(has(out, c.result)) << out;
      } else if (c.args.front() != "modes") {
        const json j = json::parse(out, nullptr, false);
        ASSERT_TRUE(j.is_object()) << out;
        EXPECT_EQ(j.at("command"), c.args.front());
        EXPECT_EQ(j.at("outcome"), c.outcome);
        EXPECT_EQ(j.at("exitStatus"), c.status);
        EXPECT_EQ(j.at("step"), c.step ? json(*c.step) : json(nullptr));
        if (c.message.empty()) {
          EXPECT_TRUE(j.at("cause").is_null()) << out;
        } else {
          EXPECT_TRUE(has(c.message, j.at("cause").get<std::string>()) ||
                      has(j.at("cause").get<std::string>(), c.message))
              << out;
        }
      }
    }
  }
}

TEST(Use, ATrialKeepsOnYesAndGoesBackOnAnythingElseTheEndOrTheTimer) {
  const struct {
    std::vector<std::optional<std::string>> answers;
    int status;
    std::uint64_t after;
    const char* trial;
    const char* line;
  } cases[] = {
      {{std::string(" y ")}, kExitDone, kDellHidpi, "kept", "已切换到 看起来像 960×540（HiDPI）"},
      {{std::nullopt, std::string("YES")}, kExitDone, kDellHidpi, "kept", "已切换到"},
      {{std::string("n")}, kExitCancelled, kDellNative, "reverted-by-user", "已恢复为原来的模式"},
      {{std::string("")}, kExitCancelled, kDellNative, "reverted-by-user", "已恢复为原来的模式"},
      {{}, kExitCancelled, kDellNative, "reverted-by-user", "已恢复为原来的模式"},  // input closed
      {std::vector<std::optional<std::string>>(40, std::nullopt), kExitCancelled, kDellNative,
       "reverted-by-timer", "已恢复为原来的模式"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trial);
    Mac mac(Host::intelMojave);
    testkit::FakeWindowServer ws = dellServer();
    mac.windowServer = &ws;
    mac.terminal = true;
    ScriptedAnswers answers(mac.steady, c.answers);
    mac.answers = &answers;
    EXPECT_EQ(mac.run({"use", "--display", "dell", "--looks-like", "960x540", "--keep-for", "3",
                       "--json"}),
              c.status)
        << mac.stderrText();
    EXPECT_EQ(dellMode(ws), c.after);
    EXPECT_TRUE(has(mac.stderrText(), "3 秒后恢复为原来的模式\n保留此显示模式？[y/N] "))
        << mac.stderrText();
    const json j = json::parse(mac.stdoutText());
    EXPECT_EQ(j.at("trial"), c.trial);
    EXPECT_TRUE(has(j.at("headline").get<std::string>(), c.line)) << mac.stdoutText();
    EXPECT_EQ(j.at("previousMode").at("id"), kDellNative);
    EXPECT_EQ(j.at("mode").at("id"), kDellHidpi);
  }
}

TEST(Use, UsageErrorsOfTheCommandLine) {
  const struct {
    Args args;
    std::string error;
  } cases[] = {
      {{"use", "--looks-like", "960x540"}, kNoDisplayOption},
      {{"use", "--display", "1"}, kNoUseModeOption},
      {{"use", "--display", "1", "--looks-like", "960x540", "--mode-id", "3"}, kOneModeOnly},
      {{"use", "--display", "1", "--mode-id", "0x3"}, "--mode-id 应为十进制数字：0x3"},
      {{"use", "--display", "1", "--mode-id", "3", "--keep-for", "0"},
       "--keep-for 应为 1 到 3600 之间的秒数：0"},
      {{"use", "--display", "1", "--mode-id", "3", "--keep-for", "3601"},
       "--keep-for 应为 1 到 3600 之间的秒数：3601"},
      {{"keep"}, kNoKeepAction},
      {{"keep", "on", "off"}, "多余的参数：off"},
      {{"keep", "on", "--agent"}, kKeepOneAction},
      {{"help", "nothing"}, "未知的命令：nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Mac mac(Host::intelMojave);
    EXPECT_EQ(mac.run(c.args), kExitUsage);
    EXPECT_EQ(mac.stderrText(), "crispenctl：" + c.error + kSeeHelp);
  }
  Mac mac(Host::intelMojave);
  EXPECT_EQ(mac.run({"help", "use"}), kExitDone);
  EXPECT_EQ(mac.stdoutText(), kUseHelp);
  EXPECT_EQ(mac.run({"use", "--help", "--lang", "en"}), kExitDone);
  EXPECT_TRUE(has(mac.stdoutText(), "Usage: crispenctl use --display")) << mac.stdoutText();
  texts::setLanguage(texts::Language::zh);
}

TEST(Use, AKeptModeIsRememberedOnlyWhenKeepIsOn) {
  Mac mac(Host::intelMojave);
  testkit::FakeWindowServer ws = dellServer();
  mac.windowServer = &ws;
  const std::string keptModes =
      mac.scratch.path() + "/home/Library/Application Support/Crispen/keep.json";
  const std::string print = std::string(keep::kLaunchctl) + " print gui/" +
                            std::to_string(::getuid()) + "/" + keep::agentLabel();
  mac.shell.programs[print] = {113, ""};
  const Args use{"use", "--display", "1", "--looks-like", "960x540", "--yes"};
  ASSERT_EQ(mac.run(use), kExitDone) << mac.stderrText();
  EXPECT_FALSE(fs::exists(keptModes));

  // keep on: the property list that `keep on` writes is there.
  keep::AgentSetup setup{keep::KeepPaths{mac.scratch.path() + "/home"},
                         static_cast<unsigned>(::getuid()), "/usr/local/bin/crispenctl"};
  fs::create_directories(setup.paths.launchAgents());
  testkit::writeFile(setup.plistPath(), keep::agentPlist(setup));
  mac.shell.programs[print] = {0, "state = running\n"};
  ASSERT_EQ(mac.run(use), kExitDone) << mac.stderrText();
  EXPECT_TRUE(has(mac.stdoutText(), kKeptRemembered)) << mac.stdoutText();
  const auto kept = keep::parseKeptModes(testkit::readFile(keptModes));
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ(kept->front().pixelWidth, 1920u);
  EXPECT_EQ(kept->front().width, 960u);

  ASSERT_EQ(mac.run({"keep", "status", "--json"}), kExitDone);
  const json j = json::parse(mac.stdoutText());
  EXPECT_EQ(j.at("on"), true);
  EXPECT_EQ(j.at("list"), "ours");
  EXPECT_EQ(j.at("kept").size(), 1u);
}

}  // namespace
}  // namespace crispen::cli
