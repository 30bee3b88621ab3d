// What crispenctl reads from the Mac: the facts of the status probe, and
// what stands where a display's override goes, measured against the record.
#include "cli/facts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "override/sha256.h"
#include "status/probe.h"
#include "support/core_support.h"

namespace crispen::cli {
namespace {

using testkit::FakeShell;

TEST(Facts, SystemAsTheWindowReadsItWithTheProcessorsKind) {
  FakeShell shell;
  shell.commands["hostname"] = {0, "Mac-mini\n"};
  shell.commands[status::kVersionCommand] = {0, "15.1\n"};
  shell.commands[status::kBuildCommand] = {0, "24B83\n"};
  shell.commands[kMachineCommand] = {0, "x86_64\n"};  // translated, on Apple Silicon
  shell.commands[kArm64Command] = {0, "1\n"};
  shell.commands[status::kSipCommand] = {0, testkit::kSipDisabled};
  shell.commands[displayResolutionCommand()] = {0, "1\n"};
  const SystemFacts f = readSystem(shell);
  EXPECT_EQ(f.hostName, "Mac-mini");
  EXPECT_EQ(f.version, "15.1");
  EXPECT_EQ(f.build, "24B83");
  EXPECT_EQ(f.architecture, "x86_64");
  EXPECT_TRUE(f.appleSilicon);
  EXPECT_TRUE(f.sipDisabled);
  EXPECT_TRUE(f.displayResolutionEnabled);

  // Tools that do not answer leave nothing claimed.
  FakeShell silent;
  const SystemFacts none = readSystem(silent);
  EXPECT_EQ(none.architecture, "");
  EXPECT_FALSE(none.appleSilicon || none.sipDisabled || none.displayResolutionEnabled);
  EXPECT_EQ(displayResolutionCommand(),
            "'/usr/bin/defaults' 'read' '/Library/Preferences/com.apple.windowserver.plist' "
            "'DisplayResolutionEnabled' 2>/dev/null");
}

TEST(Facts, DisplaysInPickerOrderAndAppleSiliconOnlyWithoutIntelOnes) {
  FakeShell shell;
  shell.commands[displays::kIntelDisplaysCommand] = {
      0, testkit::fixture("ioreg-a/intel-builtin-and-external.xml")};
  shell.commands[displays::kAppleSiliconDisplaysCommand] = {
      0, testkit::fixture("ioreg-a/apple-silicon-laptop.xml")};
  const std::vector<displays::Display> intel = readDisplays(shell);
  ASSERT_EQ(intel.size(), 2u);
  EXPECT_FALSE(intel[0].builtIn);  // the external first, as the picker lists it
  EXPECT_TRUE(intel[1].builtIn);

  shell.commands[displays::kIntelDisplaysCommand] = {0,
                                                     testkit::fixture("ioreg-a/empty-array.xml")};
  const std::vector<displays::Display> silicon = readDisplays(shell);
  ASSERT_EQ(silicon.size(), 3u);
  EXPECT_EQ(silicon[0].kind, displays::MacKind::appleSilicon);
  EXPECT_FALSE(silicon[0].builtIn);
  EXPECT_TRUE(silicon[2].builtIn);
}

TEST(Facts, InstalledOverrideAgainstTheLastRecordForThatPath) {
  testkit::ScratchFolder scratch;
  exec::PosixDisk disk;
  displays::Display d;
  d.vendorId = 0x10ac;
  d.productId = 0x4073;
  const std::string path = scratch.path() + "/DisplayProductID-4073";
  override::InstallRecord r;
  r.vendorId = d.vendorId;
  r.productId = d.productId;
  r.installedPath = path;
  r.installedSha256 = override::sha256Hex("ours");
  override::Manifest recorded{{r}, false};
  override::InstallRecord elsewhere = r;
  elsewhere.installedPath = scratch.path() + "/other/DisplayProductID-4073";
  override::InstallRecord pending = r;
  pending.pending = true;
  override::InstallRecord upper = r;
  for (char& c : upper.installedSha256) c = static_cast<char>(std::toupper(c));

  EXPECT_EQ(installedOverride(disk, path, recorded, d).state, OverrideState::none);
  testkit::writeFile(path, "ours");
  const struct {
    override::Manifest manifest;
    OverrideState state;
  } cases[] = {
      {recorded, OverrideState::matches},
      {{{upper}, false}, OverrideState::matches},
      {{{elsewhere}, false}, OverrideState::notRecorded},
      {{{pending}, false}, OverrideState::notRecorded},
      {{{}, true}, OverrideState::notRecorded},
      {{}, OverrideState::notRecorded},
  };
  for (const auto& c : cases) {
    const InstalledOverride o = installedOverride(disk, path, c.manifest, d);
    EXPECT_EQ(o.path, path);
    EXPECT_EQ(o.state, c.state);
  }
  testkit::writeFile(path, "theirs");
  EXPECT_EQ(installedOverride(disk, path, recorded, d).state, OverrideState::changed);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  EXPECT_EQ(installedOverride(disk, path, recorded, d).state, OverrideState::unreadable);
}

}  // namespace
}  // namespace crispen::cli
