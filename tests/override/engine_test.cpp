// The install and restore engine with real files in scratch folders and a
// script runner that runs each privileged source's shell text for real
// (sudo, chown and mount are stand-ins): the order of backup, record, copy
// and check, and how each way of ending leaves the disk.
#include "override/engine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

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
    stub("sudo", "exec \"$@\"");
    stub("chown", "true");
    stub("mount", "true");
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
    const std::string prefix = "do shell script \"";
    const std::string suffix = "\" with administrator privileges";
    std::string text;
    for (std::size_t i = prefix.size(); i + suffix.size() < code.size(); ++i) {
      if (code[i] == '\\') ++i;
      text += code[i];
    }
    const std::string script = bin_ + "/../script";
    writeFile(script, "export PATH='" + bin_ + "':\"$PATH\"\n" + text + "\n");
    const int status = std::system(("bash '" + script + "' 2>/dev/null").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 127, ""};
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
  EXPECT_EQ(scripts.sources.at(0), override::copySource(o.privateVendorFolder, overrides));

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
      {"damaged record",
       [](EngineTest& t) {
         fs::create_directories(t.backups.root());
         writeFile(t.backups.manifestPath(), "{ not json");
       },
       OutcomeKind::refused, Step::record, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineTest& t = *this;
    fs::remove_all(t.overrides);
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
    for (const std::string& e : t.backupEntries()) {
      EXPECT_TRUE(e == "manifest.json" || e == ".lock") << e;
    }
    EXPECT_FALSE(fs::exists(fs::path(o.privateVendorFolder).parent_path()))
        << o.privateVendorFolder;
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
  disk.failing = "manifest.json";
  const override::Outcome o = restorer.restore(view(), request.plan);
  EXPECT_EQ(o.kind, OutcomeKind::done);
  EXPECT_FALSE(o.recordUpdated);
  EXPECT_NE(observer.text.find("安装记录未能更新"), std::string::npos);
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

}  // namespace
}  // namespace crispen::testkit
