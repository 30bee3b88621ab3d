// The install and restore engine with real files in scratch folders and a
// script runner that runs each privileged source's shell text for real
// (sudo, chown and mount are stand-ins): the order of backup, record, copy
// and check, and how each way of ending leaves the disk.
#include "override/engine.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "displays/edid.h"
#include "override/override_file.h"
#include "override/privileged_sources.h"
#include "override/scale_resolution.h"
#include "override/sha256.h"
#include "support/core_support.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;
using override::InstallRecord;
using override::OutcomeKind;
using override::Step;

const std::string kHeader =
    "很高兴使用本工具，现在为您自动开启hipdi,程序如果有错误，请与我联系，go...  "
    "✌️ "
    "\n "
    "\n"
    "操作时间：2024年03月07日 09时05分02秒\n";
const std::string kUntilInstalling =
    kHeader +
    "IODisplayEDID：成功  ✌️ \n"
    "DisplayVendorID：1552  ✌️\n"
    "DisplayProductID：49414  ✌️\n"
    "分辨率:   1920x1080   2560x1440    ✌️\n正在创建tmp文件...."
    " ✌️ \n正在写入配置文件..."
    " ✌️ \n准备安装配置文件到系统...";
const std::string kInstalledTail =
    " ✌️ \n恭喜您，开启成功，重启计算机后生效！...";

using testkit::FixedClock;

class Recorder : public override::EngineObserver {
 public:
  std::string text;
  std::vector<std::string> diagnostics;
  int begun = 0;
  void begin() override { ++begun; }
  void log(const std::string& t) override { text += t; }
  void diagnose(const std::string& line) override { diagnostics.push_back(line); }
};

// Runs the shell text of `do shell script "…" with administrator
// privileges` with bash; `answer` decides whether the prompt is granted.
class ShellTextScripts : public exec::ScriptRunner {
 public:
  explicit ShellTextScripts(const std::string& scratch) : bin_(scratch + "/bin") {
    fs::create_directories(bin_);
    fs::create_directories(scratch + "/roots");
    stub("sudo", "exec \"$@\"");
    stub("chown", "true");
    stub("mount", "true");
    stub("shasum", "shift 2; exec sha256sum \"$@\"");
    // Root's folder in the scratch folder, not in the machine's /tmp.
    stub("mktemp", "case \"$2\" in /tmp/*) exec /usr/bin/mktemp -d '" + scratch +
                       "/roots/r.XXXXXX' ;; *) exec /usr/bin/mktemp \"$@\" ;; esac");
  }
  enum class Answer { allow, cancel, failCopy, saysYesButCopiesNothing };
  Answer answer = Answer::allow;
  std::function<void()> during;
  std::vector<std::string> sources;

  exec::ScriptResult runAppleScript(const std::string& code) override {
    sources.push_back(code);
    if (during) during();
    if (answer == Answer::cancel) return {1, kCancelledErrors};
    if (answer == Answer::failCopy) return {1, "execution error: cp: Operation not permitted (1)"};
    if (answer == Answer::saysYesButCopiesNothing) return {0, ""};
    return runShellText(shellTextOf(code));
  }
  // Runs a shell text as osascript would, its standard error as the
  // result's errors.
  exec::ScriptResult runShellText(const std::string& text) {
    const std::string script = bin_ + "/../script";
    writeFile(script, "export PATH='" + bin_ + "':\"$PATH\"\n" + text + "\n");
    const int status =
        std::system(("bash '" + script + "' 2>'" + bin_ + "/../errors' </dev/null").c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 127;
    return {code, code == 0 ? "" : readFile(bin_ + "/../errors")};
  }
  static std::string shellTextOf(const std::string& code) {
    const std::string prefix = "do shell script \"";
    const std::string suffix = "\" with administrator privileges";
    std::string text;
    for (std::size_t i = prefix.size(); i + suffix.size() < code.size(); ++i) {
      if (code[i] == '\\') ++i;
      text += code[i];
    }
    return text;
  }

 private:
  void stub(const std::string& name, const std::string& body) {
    writeFile(bin_ + "/" + name, "#!/bin/bash\n" + body + "\n");
    fs::permissions(bin_ + "/" + name, fs::perms::owner_all);
  }
  std::string bin_;
};

// Fails the writes whose path ends in `failing` (a full disk for that
// file), or writes only half of them and says it wrote all.
class FaultyDisk : public exec::PosixDisk {
 public:
  std::string failing;
  bool silentlyShort = false;
  int writeFile(const std::string& path, std::string_view bytes, unsigned mode) override {
    if (!failing.empty() && path.size() >= failing.size() &&
        path.compare(path.size() - failing.size(), failing.size(), failing) == 0) {
      if (!silentlyShort) return ENOSPC;
      return exec::PosixDisk::writeFile(path, bytes.substr(0, bytes.size() / 2), mode);
    }
    return exec::PosixDisk::writeFile(path, bytes, mode);
  }
};

displays::Display displayOf(const EdidSample& e) {
  displays::Display d;
  d.vendorId = e.vendorId;
  d.productId = e.productId;
  d.name = e.file;
  d.edid = displays::Bytes(e.bytes.begin(), e.bytes.end());
  d.native = displays::edidNativeSize(d.edid);
  return d;
}

class EngineTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
  }
  void SetUp() override {
    // The runs' private folders in the scratch folder too: nothing of a
    // test is left in the machine's /tmp.
    backups.setPrivateFolderTemplate(scratch.path() + "/crispen-XXXXXX");
    overrides = scratch.path() + "/Overrides";
    fs::create_directories(overrides);
    request.display = displayOf(edidSample("APP-c106-128.bin"));
    request.modes = {"1920x1080", "2560x1440"};
    request.plan = override::planFor("10.14.6", false);
    request.plan.overridesFolder = overrides;
    request.plan.consultedFolders = {overrides};
    request.sipDisabled = true;
    request.displayResolutionEnabled = true;
  }
  override::Outcome install() { return installer.install(request); }
  std::string installed() const {
    return override::installedFilePath(overrides, request.display->vendorId,
                                       request.display->productId);
  }
  std::string expectedFile() const {
    const EdidSample& e = edidSample("APP-c106-128.bin");
    return expectedOverride(std::to_string(e.productId), std::to_string(e.vendorId), e.base64Line,
                            {"AAAHgAAABDgAAAABACAAAA==", "AAAKAAAABaAAAAABACAAAA=="});
  }
  override::Manifest manifest() const { return backups.load(); }
  // The Backups folder holds nothing but what these names say.
  std::vector<std::string> backupEntries() const {
    return fs::exists(backups.root()) ? entriesOf(backups.root()) : std::vector<std::string>{};
  }

  ScratchFolder scratch;
  std::string overrides;
  FaultyDisk disk;
  FixedClock clock;
  Recorder observer;
  ShellTextScripts scripts{scratch.path()};
  override::BackupStore backups{disk, scratch.path() + "/Backups"};
  override::Installer installer{scripts, clock, backups, observer};
  override::Restorer restorer{scripts, backups, observer};
  override::InstallRequest request;
};

TEST_F(EngineTest, InstallsLogsAndRecordsInOrder) {
  fs::create_directories(fs::path(installed()).parent_path());
  writeFile(installed(), "an earlier override");
  // When the administrator step runs, the backup is made and the record is
  // written, still pending.
  scripts.during = [&] {
    const override::Manifest m = manifest();
    ASSERT_EQ(m.records.size(), 1u);
    EXPECT_TRUE(m.records[0].pending);
    ASSERT_TRUE(m.records[0].backupPath);
    EXPECT_EQ(readFile(*m.records[0].backupPath), "an earlier override");
  };
  const override::Outcome o = install();

  ASSERT_EQ(o.kind, OutcomeKind::done) << o.body;
  EXPECT_EQ(observer.begun, 1);
  const std::string stamp = backups.root() + "/2024-03-07_09-05-02";
  EXPECT_EQ(observer.text, kUntilInstalling + " ✌️ \n已将原有配置文件 " + installed() +
                               " 备份到 " + stamp + "..." + kInstalledTail);
  EXPECT_EQ(readFile(installed()), expectedFile());
  EXPECT_EQ(o.fileText, expectedFile());
  // The diagnostics: each record's core, then the source.
  EXPECT_EQ(observer.diagnostics,
            (std::vector<std::string>{"AAAHgAAABDg", "AAAKAAAABaA", scripts.sources.at(0)}));
  EXPECT_EQ(
      scripts.sources.at(0),
      override::installScript(request.plan, o.privateVendorFolder, overrides,
                              request.display->productId, true, override::sha256Hex(expectedFile()))
          .source);

  const override::Manifest m = manifest();
  ASSERT_EQ(m.records.size(), 1u);
  const InstallRecord& r = m.records[0];
  EXPECT_FALSE(r.pending);
  EXPECT_EQ(r.installedPath, installed());
  EXPECT_EQ(r.installedSha256, override::sha256Hex(expectedFile()));
  EXPECT_EQ(r.backupPath, stamp + installed());
  ASSERT_TRUE(r.installedCopy);
  EXPECT_EQ(readFile(*r.installedCopy), expectedFile());
  EXPECT_EQ(r.when, "2024-03-07T09:05:02");
  // The private folder of a run that installed stays, owner only.
  EXPECT_EQ(modeOf(fs::path(o.privateVendorFolder).parent_path().string()), 0700);
  removeRunFolder(o.privateVendorFolder);
}

TEST_F(EngineTest, AppleSiliconFileCarriesThePixelDimensionsAndNoEdid) {
  request.display->kind = displays::MacKind::appleSilicon;
  request.display->edid.clear();
  request.display->native = displays::Size{3840, 2160};
  request.plan = override::planFor("15.1", true);
  request.plan.overridesFolder = overrides;
  request.plan.consultedFolders = {overrides};
  request.modes = {"3840x2160"};
  const override::Outcome o = install();
  ASSERT_EQ(o.kind, OutcomeKind::done) << o.body << " " << o.errors;
  EXPECT_EQ(readFile(installed()),
            override::appleSiliconFileText("49414", "1552", 3840, 2160,
                                           {override::scaleResolutionData(3840, 2160)}));
  EXPECT_NE(observer.text.find("IODisplayEDID：本机无需EDID  ✌️ \n"), std::string::npos);
  EXPECT_EQ(modeOf(installed()), 0644);
  removeRunFolder(o.privateVendorFolder);
}

// However a run ends before its file is on the disk, nothing of it is left:
// no record, no backup folder, no private folder, the old file as it was.
TEST_F(EngineTest, EveryWayOfNotInstallingLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(EngineTest&)> arrange;
    OutcomeKind kind;
    Step step;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"cancelled prompt",
       [](EngineTest& t) { t.scripts.answer = ShellTextScripts::Answer::cancel; },
       OutcomeKind::cancelled, Step::copy, "已取消管理员授权，未做任何改动"},
      {"failed copy", [](EngineTest& t) { t.scripts.answer = ShellTextScripts::Answer::failCopy; },
       OutcomeKind::failed, Step::copy, "很遗憾，开启失败了，请多试几次！"},
      {"copy that did nothing",
       [](EngineTest& t) { t.scripts.answer = ShellTextScripts::Answer::saysYesButCopiesNothing; },
       OutcomeKind::failed, Step::check, "很遗憾，开启失败了，请多试几次！"},
      {"unwritable record", [](EngineTest& t) { t.disk.failing = "manifest.json"; },
       OutcomeKind::failed, Step::record, "无法写入安装记录，未做任何改动，请检查磁盘空间后重试"},
      {"full disk under the backup",
       [](EngineTest& t) {
         t.disk.failing = "/Overrides/DisplayVendorID-610/DisplayProductID-c106";
       },
       OutcomeKind::failed, Step::backup, "备份原有配置文件失败，未做任何改动，请重试"},
      {"backup written short without a word",
       [](EngineTest& t) {
         t.disk.failing = "/Overrides/DisplayVendorID-610/DisplayProductID-c106";
         t.disk.silentlyShort = true;
       },
       OutcomeKind::failed, Step::backup, "备份原有配置文件失败，未做任何改动，请重试"},
      {"link at the target",
       [](EngineTest& t) {
         fs::remove(t.installed());
         fs::create_symlink(t.scratch.path() + "/windowserver.plist", t.installed());
       },
       OutcomeKind::refused, Step::target, ""},
      {"Backups folder that is a link",
       [](EngineTest& t) {
         fs::create_directories(t.scratch.path() + "/elsewhere");
         fs::create_symlink(t.scratch.path() + "/elsewhere", t.backups.root());
       },
       OutcomeKind::refused, Step::record, ""},
      {"lock that is a link",
       [](EngineTest& t) {
         fs::create_directories(t.backups.root());
         fs::create_symlink(t.scratch.path() + "/windowserver.plist", t.backups.lockPath());
       },
       OutcomeKind::refused, Step::record, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineTest& t = *this;
    fs::remove_all(t.overrides);
    if (fs::is_symlink(t.backups.root())) fs::remove(t.backups.root());
    fs::remove_all(t.backups.root());
    fs::create_directories(fs::path(t.installed()).parent_path());
    writeFile(t.installed(), "the earlier file");
    writeFile(t.scratch.path() + "/windowserver.plist", "preferences");
    t.disk.failing.clear();
    t.disk.silentlyShort = false;
    t.scripts.answer = ShellTextScripts::Answer::allow;
    t.scripts.during = nullptr;
    c.arrange(t);
    const std::string manifestBefore = readFile(t.backups.manifestPath());

    const override::Outcome o = t.install();
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.step, c.step);
    if (!c.body.empty()) {
      EXPECT_EQ(o.body, c.body);
    }
    EXPECT_EQ(readFile(t.backups.manifestPath()), manifestBefore);
    if (!fs::is_symlink(t.backups.root())) {
      for (const std::string& e : t.backupEntries()) {
        EXPECT_TRUE(e == "manifest.json" || e == ".lock") << e;
      }
    }
    EXPECT_FALSE(fs::exists(fs::path(o.privateVendorFolder).parent_path()))
        << o.privateVendorFolder;
    if (fs::is_symlink(t.backups.root())) fs::remove(t.backups.root());  // the planted link
    EXPECT_EQ(readFile(t.scratch.path() + "/windowserver.plist"), "preferences");
    if (c.step != Step::target && c.step != Step::check) {
      EXPECT_EQ(readFile(t.installed()), "the earlier file");
    }
    if (c.kind == OutcomeKind::refused) {
      EXPECT_TRUE(t.scripts.sources.empty() || c.step == Step::copy);
    }
    t.scripts.sources.clear();
  }
}

TEST_F(EngineTest, AReinstallPutsBackExactlyTheRecordedBytes) {
  const std::string recorded = expectedFile() + "<!-- as it was installed -->\n";
  request.exactFile = recorded;
  request.modes.clear();
  const override::Outcome o = install();
  ASSERT_EQ(o.kind, OutcomeKind::done) << o.body;
  EXPECT_EQ(readFile(installed()), recorded);
  EXPECT_EQ(manifest().records.at(0).installedSha256, override::sha256Hex(recorded));
  removeRunFolder(o.privateVendorFolder);
}

TEST_F(EngineTest, PreconditionsRefuseBeforeAnythingIsLogged) {
  const auto refusedWith = [&](const char* body) {
    const std::optional<override::Outcome> no = installer.refusal(request);
    EXPECT_TRUE(no && no->kind == OutcomeKind::refused && no->body == body)
        << (no ? no->body : "runs");
  };
  request.sipDisabled = false;
  refusedWith("SIP未关闭，请关闭后重试");
  request.sipDisabled = true;
  request.displayResolutionEnabled = false;
  refusedWith("DisplayResolution 未开启，请开启后重试");
  request.displayResolutionEnabled = true;
  request.modes = {"0x0"};
  refusedWith("你未添加有效的分辨率");
  request.modes = {"1920x1080"};
  request.display->vendorId = 70000;
  refusedWith("未能读取显示器信息，请检查显示器连接后重试");
  request.display.reset();
  request.noDisplayBody = "未能读取显示器列表，未做任何改动，请检查显示器连接后重试";
  refusedWith("未能读取显示器列表，未做任何改动，请检查显示器连接后重试");
  EXPECT_EQ(install().kind, OutcomeKind::refused);
  EXPECT_EQ(observer.begun, 0);
  EXPECT_TRUE(observer.text.empty());
}

TEST_F(EngineTest, ARunKilledAfterItsRecordIsSettledByTheDisk) {
  InstallRecord copied;
  copied.vendorId = 1552;
  copied.productId = 49414;
  copied.installedPath = installed();
  copied.installedSha256 = override::sha256Hex("what the copy put there");
  copied.pending = true;
  InstallRecord neverCopied = copied;
  neverCopied.productId = 7;
  neverCopied.installedPath = override::installedFilePath(overrides, 1552, 7);
  // The killed run had made its copies: they go with its record.
  const std::string orphan = backups.root() + "/2024-03-07_09-05-02";
  neverCopied.installedCopy = orphan + "/installed/DisplayProductID-7";
  fs::create_directories(orphan + "/installed");
  writeFile(*neverCopied.installedCopy, "x");
  fs::create_directories(backups.root());
  writeFile(backups.manifestPath(), override::manifestText({copied, neverCopied}));
  fs::create_directories(fs::path(installed()).parent_path());
  writeFile(installed(), "what the copy put there");

  EXPECT_EQ(backups.settle(), 2u);
  const override::Manifest m = manifest();
  ASSERT_EQ(m.records.size(), 1u);
  EXPECT_EQ(m.records[0].productId, 49414u);
  EXPECT_FALSE(m.records[0].pending);
  EXPECT_FALSE(fs::exists(orphan));
  EXPECT_EQ(backups.settle(), 0u);
}

class RestoreTest : public EngineTest {
 public:
  // An install over an earlier file, through the engine.
  void installOverEarlier() {
    fs::create_directories(fs::path(installed()).parent_path());
    writeFile(installed(), "the earlier file");
    const override::Outcome o = install();
    ASSERT_EQ(o.kind, OutcomeKind::done);
    removeRunFolder(o.privateVendorFolder);
    scripts.sources.clear();
  }
  override::RestoreView view() const { return restorer.inspect(1552, 49414, request.plan); }
  void editRecord(const std::function<void(InstallRecord&)>& edit) {
    override::Manifest m = manifest();
    edit(m.records.back());
    writeFile(backups.manifestPath(), override::manifestText(m.records));
  }
};

TEST_F(RestoreTest, PutsTheOriginalBackAndForgetsTheRecord) {
  installOverEarlier();
  const override::RestoreView v = view();
  ASSERT_EQ(v.plan.change, override::RestoreAction::putBackupBack);
  const override::Outcome o = restorer.restore(v, request.plan);
  ASSERT_EQ(o.kind, OutcomeKind::done);
  EXPECT_EQ(readFile(installed()), "the earlier file");
  EXPECT_TRUE(manifest().records.empty());
}

TEST_F(RestoreTest, AFileDeletedByOthersIsOfferedBack) {
  installOverEarlier();
  fs::remove(installed());
  const override::RestoreView v = view();
  EXPECT_EQ(v.plan.action, override::RestoreAction::alreadyGone);
  ASSERT_EQ(v.plan.change, override::RestoreAction::putBackupBack);
  EXPECT_NE(override::Restorer::confirmationBody(v).find("已不存在"), std::string::npos);
  ASSERT_EQ(restorer.restore(v, request.plan).kind, OutcomeKind::done);
  EXPECT_EQ(readFile(installed()), "the earlier file");
}

TEST_F(RestoreTest, ARecordThatCannotBeUpdatedIsSaid) {
  installOverEarlier();
  // Writable when the restore marks its record, no longer once it ran; a
  // record that cannot even be marked stops the restore before the prompt.
  scripts.during = [&] { disk.failing = "manifest.json"; };
  const override::Outcome o = restorer.restore(view(), request.plan);
  EXPECT_EQ(o.kind, OutcomeKind::done);
  EXPECT_FALSE(o.recordUpdated);
  EXPECT_NE(observer.text.find("安装记录未能更新"), std::string::npos);
  disk.failing.clear();
  scripts.during = nullptr;
  fs::remove_all(backups.root());
  installOverEarlier();
  disk.failing = "manifest.json";
  const override::Outcome unmarked = restorer.restore(view(), request.plan);
  EXPECT_EQ(unmarked.step, Step::record);
  EXPECT_TRUE(scripts.sources.empty());
}

// A record edited by anything running as the user must not make the
// administrator step touch another file.
TEST_F(RestoreTest, HostileRecordsChangeNothingAndSaySo) {
  const std::string outside = scratch.path() + "/windowserver.plist";
  struct Case {
    const char* name;
    std::function<void(InstallRecord&, const std::string& outside)> edit;
    override::RestoreAction action;
  };
  const std::vector<Case> cases = {
      {"installed path elsewhere",
       [](InstallRecord& r, const std::string& o) {
         r.installedPath = o;
         r.backupPath.reset();
       },
       override::RestoreAction::recordRejected},
      {"backup outside the Backups folder",
       [](InstallRecord& r, const std::string& o) { r.backupPath = o; },
       override::RestoreAction::recordRejected},
      {"backup through a link inside the Backups folder",
       [this](InstallRecord& r, const std::string& o) {
         const std::string link = backups.root() + "/planted";
         fs::create_symlink(o, link);
         r.backupPath = link;
       },
       override::RestoreAction::recordRejected},
      {"dot-dot in a path",
       [](InstallRecord& r, const std::string&) {
         r.installedPath =
             "/Library/Displays/Contents/Resources/Overrides/../../../../../etc/passwd";
       },
       override::RestoreAction::manifestDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(backups.root());
    fs::remove_all(overrides);
    fs::create_directories(overrides);
    writeFile(outside, "preferences");
    installOverEarlier();
    editRecord([&](InstallRecord& r) { c.edit(r, outside); });
    const override::RestoreView v = view();
    EXPECT_EQ(v.plan.action, c.action);
    EXPECT_FALSE(v.plan.change);
    EXPECT_FALSE(restorer.reportBody(v).empty());
    EXPECT_EQ(restorer.restore(v, request.plan).kind, OutcomeKind::refused);
    EXPECT_TRUE(scripts.sources.empty());
    EXPECT_EQ(readFile(outside), "preferences");
    EXPECT_EQ(readFile(installed()), expectedFile());
  }
}

// What another process of the user can do while the prompt is up, done by
// the prompt double before it answers: root installs or puts back nothing
// but the bytes the engine meant, says why, and nothing changes as root.
TEST_F(RestoreTest, SwapsDuringThePromptEndInAClearFailureWithNothingChanged) {
  const std::string secret = scratch.path() + "/root-only";
  struct Case {
    const char* name;
    bool restore;
    bool reinstall;
    std::function<void(const std::string& privateFile, const std::string& backup)> swap;
  };
  const std::vector<Case> cases = {
      {"private file made a link", false, false,
       [&](const std::string& f, const std::string&) {
         fs::remove(f);
         fs::create_symlink(secret, f);
       }},
      {"private file rewritten", false, false,
       [](const std::string& f, const std::string&) { writeFile(f, "someone else's"); }},
      {"reinstall's private file made a link", false, true,
       [&](const std::string& f, const std::string&) {
         fs::remove(f);
         fs::create_symlink(secret, f);
       }},
      {"backup made a link", true, false,
       [&](const std::string&, const std::string& b) {
         fs::remove(b);
         fs::create_symlink(secret, b);
       }},
      {"backup folder made a link", true, false,
       [&](const std::string&, const std::string& b) {
         const fs::path stamp = fs::path(b).parent_path();
         fs::rename(stamp, scratch.path() + "/moved");
         fs::create_directories(scratch.path() + "/fake");
         fs::create_symlink(scratch.path() + "/fake", stamp);
         fs::create_symlink(secret, stamp / fs::path(b).filename());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(backups.root());
    fs::remove_all(overrides);
    fs::remove_all(scratch.path() + "/moved");
    fs::remove_all(scratch.path() + "/fake");
    fs::create_directories(overrides);
    writeFile(secret, "root's secret");
    scripts.during = nullptr;
    installOverEarlier();
    const std::string before = readFile(installed());
    const std::string manifestBefore = readFile(backups.manifestPath());
    override::Outcome o;
    if (c.restore) {
      const override::RestoreView v = view();
      ASSERT_EQ(v.plan.change, override::RestoreAction::putBackupBack);
      const std::string backup = *v.last->backupPath;
      scripts.during = [&] { c.swap("", backup); };
      o = restorer.restore(v, request.plan);
      EXPECT_EQ(o.body, "备份文件已不是安装时记录的文件，为安全起见未做任何改动，配置文件保持不变");
      // The record is the install's, as before.
      EXPECT_EQ(readFile(backups.manifestPath()), manifestBefore);
    } else {
      if (c.reinstall) {
        request.exactFile = before;
        request.modes.clear();
      }
      scripts.during = [&] {
        const std::string f = manifest().records.back().privateFolder.value_or("") +
                              "/DisplayVendorID-610/DisplayProductID-c106";
        ASSERT_TRUE(fs::exists(f)) << f;
        c.swap(f, "");
      };
      o = install();
      request.exactFile.reset();
      request.modes = {"1920x1080", "2560x1440"};
      EXPECT_EQ(o.body, "要安装的文件在授权期间被替换或改动，为安全起见未做任何改动，请重试");
      EXPECT_EQ(readFile(backups.manifestPath()), manifestBefore);
    }
    EXPECT_EQ(o.kind, OutcomeKind::failed);
    EXPECT_EQ(o.step, Step::copy);
    EXPECT_NE(o.errors.find("nothing was changed"), std::string::npos) << o.errors;
    EXPECT_EQ(readFile(installed()), before);
    EXPECT_EQ(modeOf(installed()), 0644);
    EXPECT_TRUE(fs::is_empty(scratch.path() + "/roots"));
    scripts.sources.clear();
  }
}

// A prompt double whose copy put something else at the target: the target
// is not what it was, so the backup and the record stay for the restore.
TEST_F(EngineTest, AFailedCheckKeepsTheBackupUnlessTheTargetIsAsBefore) {
  fs::create_directories(fs::path(installed()).parent_path());
  writeFile(installed(), "the earlier file");
  scripts.answer = ShellTextScripts::Answer::saysYesButCopiesNothing;
  scripts.during = [&] { writeFile(installed(), "half of something"); };
  const override::Outcome o = install();
  EXPECT_EQ(o.kind, OutcomeKind::failed);
  EXPECT_EQ(o.step, Step::check);
  const override::Manifest m = manifest();
  ASSERT_EQ(m.records.size(), 1u);
  EXPECT_TRUE(m.records[0].pending);
  EXPECT_EQ(readFile(*m.records[0].backupPath), "the earlier file");
  // And the next start keeps it too: the disk shows neither file.
  EXPECT_EQ(backups.settle(), 0u);
  EXPECT_EQ(readFile(*manifest().records.at(0).backupPath), "the earlier file");
}

// A run killed while its prompt is up (on a Mac the prompt outlives it):
// the runner double saves the source and kills the process. The next start
// settles before or after the late answer; either way nothing is
// installed without a record and the earlier file is never lost.
TEST_F(EngineTest, ARunKilledAtItsPromptCannotInstallLaterWithoutARecord) {
  for (const bool answeredBeforeSettle : {false, true}) {
    SCOPED_TRACE(answeredBeforeSettle ? "late answer, then settle" : "settle, then late answer");
    fs::remove_all(backups.root());
    fs::remove_all(overrides);
    fs::create_directories(fs::path(installed()).parent_path());
    writeFile(installed(), "the earlier file");
    const std::string saved = scratch.path() + "/source";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      scripts.during = [&] {
        writeFile(saved, scripts.sources.back());
        ::raise(SIGKILL);
      };
      const override::Outcome ignored = install();
      ::_exit(ignored.kind == OutcomeKind::done ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(manifest().records.size(), 1u);
    ASSERT_TRUE(manifest().records[0].pending);
    const std::string lateSource = ShellTextScripts::shellTextOf(readFile(saved));
    if (answeredBeforeSettle) {
      EXPECT_EQ(scripts.runShellText(lateSource).status, 0);
      EXPECT_EQ(backups.settle(), 1u);
      const override::Manifest m = manifest();
      ASSERT_EQ(m.records.size(), 1u);
      EXPECT_FALSE(m.records[0].pending);
      EXPECT_EQ(readFile(*m.records[0].backupPath), "the earlier file");
      EXPECT_EQ(readFile(installed()), expectedFile());
    } else {
      EXPECT_EQ(backups.settle(), 1u);
      EXPECT_TRUE(manifest().records.empty());
      EXPECT_NE(scripts.runShellText(lateSource).status, 0);
      EXPECT_EQ(readFile(installed()), "the earlier file");
    }
    // The dead run's private folder is gone either way.
    for (const std::string& e : entriesOf(scratch.path())) {
      EXPECT_NE(e.rfind("crispen-", 0), 0u) << e;
    }
  }
}

// Two engines over one disk, the second in a process of its own while the
// first one's prompt is up: it says it waits, and gives up with a message
// at its limit, changing nothing.
TEST_F(RestoreTest, ASecondRunWaitsVisiblyAndGivesUpAtItsLimit) {
  installOverEarlier();
  override::BackupStore second(disk, backups.root());
  second.setLockWait(std::chrono::milliseconds(300));
  const std::string report = scratch.path() + "/second";
  scripts.during = [&] {
    const pid_t child = ::fork();
    if (child == 0) {
      bool waited = false;
      struct Waiting : Recorder {
        bool* flag;
        void waiting() override { *flag = true; }
      } w;
      w.flag = &waited;
      override::Restorer other(scripts, second, w);
      const override::Outcome o =
          other.restore(other.inspect(1552, 49414, request.plan), request.plan);
      writeFile(report, std::string(waited ? "waited " : "") + o.body);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
  };
  request.modes = {"1920x1080"};
  const override::Outcome o = install();
  ASSERT_EQ(o.kind, OutcomeKind::done) << o.body;
  EXPECT_EQ(readFile(report),
            "waited 另一个 Crispen 正在安装或恢复，等待超时，未做任何改动，请稍后重试");
  EXPECT_EQ(manifest().records.size(), 2u);
}

// Two restores of one record: the second, which looked before the first
// ran, reads the record again under the lock and refuses.
TEST_F(RestoreTest, TwoRestoresCannotBothTakeTheRecord) {
  installOverEarlier();
  request.modes = {"1920x1080"};
  installOverEarlier();  // two installs: two records
  override::BackupStore second(disk, backups.root());
  override::Restorer other(scripts, second, observer);
  const override::RestoreView mine = view();
  const override::RestoreView theirs = other.inspect(1552, 49414, request.plan);
  ASSERT_EQ(other.restore(theirs, request.plan).kind, OutcomeKind::done);
  const override::Outcome o = restorer.restore(mine, request.plan);
  EXPECT_EQ(o.kind, OutcomeKind::refused);
  EXPECT_EQ(o.body, "安装记录已被另一个 Crispen 改动，未做任何改动，请重新查看后再试");
  EXPECT_EQ(manifest().records.size(), 1u);
}

// A restore killed at its prompt leaves a record marked as being restored;
// the next start settles it by the disk.
TEST_F(RestoreTest, AnInterruptedRestoreLeavesATrueRecord) {
  for (const bool answeredLate : {false, true}) {
    SCOPED_TRACE(answeredLate ? "answered after the kill" : "never answered");
    fs::remove_all(backups.root());
    fs::remove_all(overrides);
    fs::create_directories(overrides);
    installOverEarlier();
    const std::string saved = scratch.path() + "/source";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      scripts.during = [&] {
        writeFile(saved, scripts.sources.back());
        ::raise(SIGKILL);
      };
      const override::Outcome ignored = restorer.restore(view(), request.plan);
      ::_exit(ignored.kind == OutcomeKind::done ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(manifest().records.at(0).restoring);
    if (answeredLate) {
      EXPECT_EQ(scripts.runShellText(ShellTextScripts::shellTextOf(readFile(saved))).status, 0);
    }
    EXPECT_EQ(backups.settle(), 1u);
    if (answeredLate) {
      EXPECT_EQ(readFile(installed()), "the earlier file");
      EXPECT_TRUE(manifest().records.empty());
    } else {
      EXPECT_EQ(readFile(installed()), expectedFile());
      ASSERT_EQ(manifest().records.size(), 1u);
      EXPECT_FALSE(manifest().records[0].restoring);
    }
  }
}

// Settle removes what dead runs left, in the folders it owns only; a
// planted record makes it remove nothing outside its own stamp folder.
TEST_F(EngineTest, SettleSweepsOnlyWhatIsItsOwn) {
  const std::string root = backups.root();
  fs::create_directories(root + "/2024-01-01_00-00-00/installed");  // no record names it
  fs::create_directories(root + "/2024-01-02_00-00-00/installed");  // a record's
  writeFile(root + "/2024-01-02_00-00-00/installed/DisplayProductID-1", "kept");
  fs::create_directories(root + "/not-a-stamp");
  writeFile(root + "/.crispen-Ab12Cd", "half a manifest");
  fs::create_directories(scratch.path() + "/crispen-Zz99Yy/DisplayVendorID-610");  // dead run
  fs::last_write_time(scratch.path() + "/crispen-Zz99Yy",
                      fs::file_time_type::clock::now() - std::chrono::hours(25));
  // Maybe a live run of another Backups folder (another HOME): too young.
  fs::create_directories(scratch.path() + "/crispen-Xx11Ww/DisplayVendorID-610");
  fs::create_directories(scratch.path() + "/crispen-keep");  // not of the template's form
  const std::string victim = scratch.path() + "/victim";
  fs::create_directories(victim);
  writeFile(victim + "/precious", "x");

  InstallRecord kept;
  kept.vendorId = 1;
  kept.productId = 1;
  kept.installedPath = overrides + "/DisplayVendorID-1/DisplayProductID-1";
  kept.installedSha256 = override::sha256Hex("x");
  kept.installedCopy = root + "/2024-01-02_00-00-00/installed/DisplayProductID-1";
  InstallRecord planted = kept;
  planted.productId = 2;
  planted.installedPath = overrides + "/DisplayVendorID-1/DisplayProductID-2";
  planted.pending = true;
  planted.privateFolder = victim;
  planted.backupPath = root + "/2024-01-02_00-00-00/installed/DisplayProductID-1";
  writeFile(backups.manifestPath(), override::manifestText({kept, planted}));

  EXPECT_EQ(backups.settle(), 0u);
  EXPECT_EQ(readFile(victim + "/precious"), "x");
  EXPECT_EQ(readFile(root + "/2024-01-02_00-00-00/installed/DisplayProductID-1"), "kept");
  EXPECT_EQ(manifest().records.size(), 2u);
  EXPECT_EQ(entriesOf(root), (std::vector<std::string>{".lock", "2024-01-02_00-00-00",
                                                       "manifest.json", "not-a-stamp"}));
  for (const std::string& e : entriesOf(scratch.path())) {
    EXPECT_NE(e, "crispen-Zz99Yy");
  }
  EXPECT_TRUE(fs::exists(scratch.path() + "/crispen-keep"));
  EXPECT_TRUE(fs::exists(scratch.path() + "/crispen-Xx11Ww"));
}

// HOME written with a trailing slash, "//" or "/." made records the
// engine's own parser rejected, for every later run.
TEST_F(EngineTest, AnOddlyWrittenHomeStillMakesRecordsThatRead) {
  for (const char* spelling : {"/", "//", "/./", "/."}) {
    SCOPED_TRACE(spelling);
    fs::remove_all(scratch.path() + "/home");
    const std::string home = scratch.path() + "/home";
    fs::create_directories(home);
    const std::string odd = home + spelling;
    const char* before = std::getenv("HOME");
    const std::string saved = before ? before : "";
    ::setenv("HOME", odd.c_str(), 1);
    const std::string root = override::BackupStore::defaultRoot();
    ::setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(root, home + "/Library/Application Support/Crispen/Backups");
    override::BackupStore store(disk, odd + "/Library//Application Support/./Crispen/Backups/");
    EXPECT_EQ(store.root(), root);
    override::Installer other(scripts, clock, store, observer);
    fs::remove_all(overrides);
    fs::create_directories(fs::path(installed()).parent_path());
    writeFile(installed(), "the earlier file");
    ASSERT_EQ(other.install(request).kind, OutcomeKind::done);
    const override::Manifest m = store.load();
    EXPECT_FALSE(m.damaged);
    ASSERT_EQ(m.records.size(), 1u);
    EXPECT_EQ(readFile(*m.records[0].backupPath), "the earlier file");
  }
  ::setenv("HOME", "relative/home", 1);
  EXPECT_EQ(override::BackupStore::defaultRoot().front(), '/');
}

TEST_F(EngineTest, ADamagedManifestIsKeptAsideAndANewOneStarted) {
  fs::create_directories(backups.root());
  const std::string damaged = "{ \"version\": 1, \"installs\": [ {\"vendorId\": \"x\"} ]\n\x01";
  writeFile(backups.manifestPath(), damaged);
  const override::Outcome o = install();
  ASSERT_EQ(o.kind, OutcomeKind::done) << o.body;
  const std::string aside = backups.root() + "/manifest-damaged-2024-03-07_09-05-02.json";
  EXPECT_EQ(readFile(aside), damaged);
  EXPECT_NE(observer.text.find("安装记录文件已损坏，已原样保存为 " + aside), std::string::npos)
      << observer.text;
  EXPECT_EQ(manifest().records.size(), 1u);
  // The stamp folders the old record may name are never swept.
  fs::create_directories(backups.root() + "/2020-01-01_00-00-00");
  EXPECT_EQ(backups.settle(), 0u);
  EXPECT_TRUE(fs::exists(backups.root() + "/2020-01-01_00-00-00"));
}

// A manifest can never make every start slow: Crispen keeps a bounded
// number of records per display, and a larger file is not parsed at all.
TEST_F(EngineTest, TheManifestStaysBoundedAndAHugeOneIsNotParsed) {
  InstallRecord r;
  r.vendorId = 1;
  r.productId = 1;
  r.installedPath = overrides + "/DisplayVendorID-1/DisplayProductID-1";
  r.installedSha256 = override::sha256Hex("x");
  for (std::size_t i = 0; i < override::kRecordsKeptPerDisplay + 2; ++i) {
    r.when = std::to_string(i);
    ASSERT_EQ(backups.append(r), 0);
  }
  const override::Manifest m = manifest();
  ASSERT_EQ(m.records.size(), override::kRecordsKeptPerDisplay);
  EXPECT_EQ(m.records.front().when, "0");  // the first one's backup is the original file
  EXPECT_EQ(m.records[1].when, "3");
  EXPECT_EQ(m.records.back().when, std::to_string(override::kRecordsKeptPerDisplay + 1));

  writeFile(backups.manifestPath(),
            override::manifestText({}) + std::string(override::kManifestMaxBytes, ' '));
  EXPECT_TRUE(manifest().damaged);
  ASSERT_EQ(install().kind, OutcomeKind::done);
  EXPECT_EQ(manifest().records.size(), 1u);
}

}  // namespace
}  // namespace crispen::testkit
