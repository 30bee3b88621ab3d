// The snapshot of the Mac: the facts as both front ends read them, the
// registry read once with the fields the window has always cut out of it,
// what stands where each display's file goes, and how often one refresh
// asks the seams for each thing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "displays/discovery.h"
#include "displays/mode_reading.h"
#include "override/manifest.h"
#include "override/privileged_sources.h"
#include "override/sha256.h"
#include "service/service.h"
#include "status/probe.h"
#include "support/core_support.h"

namespace crispen::service {
namespace {

using testkit::FakeShell;
using testkit::fixture;

struct World {
  FakeShell shell;
  testkit::FakeScripts scripts;
  testkit::CountingDisk disk;
  testkit::FixedClock clock;
  testkit::ScratchFolder home;
  testkit::ScratchFolder overrides;
  Service service{{shell, scripts, disk, clock, home.path() + "/Backups", overrides.path()}};
};

TEST(Snapshot, SystemFactsWithTheProcessorsKind) {
  World w;
  FakeShell& shell = w.shell;
  shell.commands["hostname"] = {0, "Mac-mini\n"};
  shell.commands[status::kVersionCommand] = {0, "15.1\n"};
  shell.commands[status::kBuildCommand] = {0, "24B83\n"};
  shell.commands[kMachineCommand] = {0, "x86_64\n"};  // translated, on Apple Silicon
  shell.programs[kArm64Command] = {0, "1\n"};
  shell.commands[status::kSipCommand] = {0, testkit::kSipDisabled};
  shell.commands[displayResolutionCommand()] = {0, "1\n"};
  const SystemFacts f = w.service.refresh().facts;
  EXPECT_EQ(f.hostNameOutput, "Mac-mini\n");
  EXPECT_EQ(f.hostName, "Mac-mini");
  EXPECT_EQ(f.version, "15.1");
  EXPECT_EQ(f.build, "24B83");
  EXPECT_EQ(f.architecture, "x86_64");
  EXPECT_TRUE(f.appleSilicon);
  EXPECT_TRUE(f.sipDisabled);
  EXPECT_TRUE(f.displayResolutionEnabled);

  // Tools that do not answer leave nothing claimed.
  World silent;
  const SystemFacts none = silent.service.refresh().facts;
  EXPECT_EQ(none.architecture, "");
  EXPECT_FALSE(none.appleSilicon || none.sipDisabled || none.displayResolutionEnabled);
  EXPECT_EQ(displayResolutionCommand(),
            "'/usr/bin/defaults' 'read' '/Library/Preferences/com.apple.windowserver.plist' "
            "'DisplayResolutionEnabled' 2>/dev/null");
  // Listing the displays asks nothing of the system but its version.
  World listing;
  const Snapshot displaysOnly = listing.service.refresh(Reading::displays);
  EXPECT_EQ(listing.shell.count("hostname"), 0u);
  EXPECT_EQ(listing.shell.count(status::kSipCommand), 0u);
  EXPECT_EQ(listing.shell.count(status::kVersionCommand), 1u);
  EXPECT_TRUE(displaysOnly.displays.empty());
}

TEST(Snapshot, DisplaysInPickerOrderAndAppleSiliconOnlyWithoutIntelOnes) {
  World w;
  w.shell.commands[displays::kIntelDisplaysCommand] = {
      0, fixture("ioreg-a/intel-builtin-and-external.xml")};
  w.shell.commands[displays::kAppleSiliconDisplaysCommand] = {
      0, fixture("ioreg-a/apple-silicon-laptop.xml")};
  const Snapshot intel = w.service.refresh();
  ASSERT_EQ(intel.displays.size(), 2u);
  EXPECT_FALSE(intel.displays[0].builtIn);  // the external first, as the picker lists it
  EXPECT_TRUE(intel.displays[1].builtIn);
  ASSERT_EQ(intel.views.size(), 2u);
  EXPECT_EQ(intel.views[0].display.productId, intel.displays[0].productId);
  EXPECT_EQ(w.shell.count(displays::kAppleSiliconDisplaysCommand), 0u);

  w.shell.commands[displays::kIntelDisplaysCommand] = {0, fixture("ioreg-a/empty-array.xml")};
  const Snapshot silicon = w.service.refresh();
  ASSERT_EQ(silicon.displays.size(), 3u);
  EXPECT_EQ(silicon.displays[0].kind, displays::MacKind::appleSilicon);
  EXPECT_FALSE(silicon.displays[0].builtIn);
  EXPECT_TRUE(silicon.displays[2].builtIn);
  // No IODisplay object: nothing of the window's three fields.
  EXPECT_EQ(silicon.registry.vendorIds, "");
  EXPECT_EQ(silicon.registry.edidHex, "");
  EXPECT_EQ(silicon.views[0].plan.fileVariant, override::FileVariant::appleSilicon);
}

// Started before the window is built, the host's answers are the ones a
// refresh would read, each command asked once; the snapshot is completed
// from them when the window has loaded.
TEST(Snapshot, AnEarlyReadGivesWhatARefreshReads) {
  World w;
  w.shell.commands[status::kVersionCommand] = {0, "10.14.6\n"};
  w.shell.commands[status::kSipCommand] = {0, testkit::kSipDisabled};
  w.shell.commands[displays::kIntelDisplaysCommand] = {
      0, fixture("ioreg-a/intel-builtin-and-external.xml")};
  const Snapshot refreshed = w.service.refresh();
  const std::size_t asked = w.shell.calls.size();
  EarlyRead early(w.shell, Reading::everything);
  const Snapshot s = w.service.complete(early.take());
  EXPECT_EQ(w.shell.calls.size(), 2 * asked);
  EXPECT_EQ(w.shell.count(displays::kIntelDisplaysCommand), 2u);
  EXPECT_EQ(s.facts.version, "10.14.6");
  EXPECT_TRUE(s.facts.sipDisabled);
  ASSERT_EQ(s.displays.size(), refreshed.displays.size());
  ASSERT_EQ(s.views.size(), refreshed.views.size());
  EXPECT_EQ(s.views[0].overridePath, refreshed.views[0].overridePath);
  EXPECT_EQ(s.registry.vendorIds, refreshed.registry.vendorIds);
}

// The three fields the window logs and keeps, as the text listing's cut
// gave them: every IODisplay's IDs in registry order, the last EDID.
TEST(Snapshot, RegistryFieldsAsTheTextListingGaveThem) {
  const struct {
    const char* listing;
    const char* vendors;
    const char* products;
    const char* edid;  // fixture, or none
  } cases[] = {
      {"ioreg/depth8-DEL-4048-128.txt", "4268", "16456", "edid/DEL-4048-128.bin"},
      {"ioreg/depth11-DEL-40b6-384.txt", "4268", "16566", "edid/DEL-40b6-384.bin"},
      {"ioreg/two-displays.txt", "12462\n19501", "0\n38294", "edid/SAM-9596-256.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listing);
    const std::string text = fixture(c.listing);
    // What the window's text commands cut out of the listing...
    const std::string vendors =
        status::displayIds(testkit::grepped(text, "DisplayVendorID"), "DisplayVendorID");
    const std::string edid = status::edidHex(testkit::grepped(text, "IODisplayEDID"));
    // ...is what the structured listing of the same registry gives.
    const RegistryFields f =
        registryFields(displays::intelDisplays(testkit::structuredDisplays(text)));
    EXPECT_EQ(f.vendorIds, c.vendors);
    EXPECT_EQ(f.vendorIds, vendors);
    EXPECT_EQ(f.productIds, c.products);
    EXPECT_EQ(f.edidHex, testkit::hexOf(fixture(c.edid)));
    EXPECT_EQ(f.edidHex, edid);
  }
  EXPECT_EQ(registryFields({}).edidHex, "");
}

TEST(Snapshot, OverrideStateAgainstTheLastRecordForThatPath) {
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

  using override::FileState;
  EXPECT_EQ(overrideStateAt(disk, path, recorded, d), FileState::none);
  testkit::writeFile(path, "ours");
  const struct {
    override::Manifest manifest;
    FileState state;
  } cases[] = {
      {recorded, FileState::matches},
      {{{upper}, false}, FileState::matches},
      {{{elsewhere}, false}, FileState::notRecorded},
      {{{pending}, false}, FileState::notRecorded},
      {{{}, true}, FileState::notRecorded},
      {{}, FileState::notRecorded},
  };
  for (const auto& c : cases) EXPECT_EQ(overrideStateAt(disk, path, c.manifest, d), c.state);
  testkit::writeFile(path, "theirs");
  EXPECT_EQ(overrideStateAt(disk, path, recorded, d), FileState::changed);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  EXPECT_EQ(overrideStateAt(disk, path, recorded, d), FileState::unreadable);
}

// Per refresh, counted through the seams: the registry listed once, the
// record read once, each override file read once, the modes asked once.
TEST(Snapshot, OneRefreshReadsTheRegistryTheRecordAndEachOverrideFileOnce) {
  World w;
  w.shell.commands[status::kVersionCommand] = {0, "10.15.7\n"};
  w.shell.commands[displays::kIntelDisplaysCommand] = {
      0, fixture("ioreg-a/intel-builtin-and-external.xml")};
  const Snapshot first = w.service.refresh();
  ASSERT_EQ(first.views.size(), 2u);

  // One display has our file, recorded; the other a file of someone else's.
  const displays::Display& ours = first.displays[0];
  const displays::Display& theirs = first.displays[1];
  const std::string oursPath =
      override::installedFilePath(w.overrides.path(), ours.vendorId, ours.productId);
  const std::string theirsPath =
      override::installedFilePath(w.overrides.path(), theirs.vendorId, theirs.productId);
  for (const std::string& p : {oursPath, theirsPath}) {
    ASSERT_EQ(w.disk.makeFolders(exec::folderOf(p), 0755), 0);
    testkit::writeFile(p, "<plist version=\"1.0\"><dict/></plist>\n");
  }
  override::InstallRecord r;
  r.when = "2024-03-07T09:05:02";
  r.vendorId = ours.vendorId;
  r.productId = ours.productId;
  r.displayName = ours.name;
  r.installedPath = oursPath;
  r.installedSha256 = override::sha256Hex("<plist version=\"1.0\"><dict/></plist>\n");
  ASSERT_EQ(w.service.backups().append(r), 0);

  World& counted = w;
  const std::size_t registryBefore = counted.shell.count(displays::kIntelDisplaysCommand);
  const std::size_t modesBefore = counted.shell.count(displays::currentModesScript());
  const std::string manifest = w.service.backups().manifestPath();
  const std::size_t manifestBefore = counted.disk.readsOf(manifest);
  const std::size_t oursBefore = counted.disk.readsOf(oursPath);
  const std::size_t theirsBefore = counted.disk.readsOf(theirsPath);

  const Snapshot s = w.service.refresh();
  EXPECT_EQ(counted.shell.count(displays::kIntelDisplaysCommand) - registryBefore, 1u);
  EXPECT_EQ(counted.shell.count(displays::kAppleSiliconDisplaysCommand), 0u);
  EXPECT_EQ(counted.shell.count(displays::currentModesScript()) - modesBefore, 1u);
  EXPECT_EQ(counted.disk.readsOf(manifest) - manifestBefore, 1u);
  EXPECT_EQ(counted.disk.readsOf(oursPath) - oursBefore, 1u);
  EXPECT_EQ(counted.disk.readsOf(theirsPath) - theirsBefore, 1u);

  // And what was read once is what every part of the snapshot shows.
  EXPECT_EQ(s.manifest.records.size(), 1u);
  EXPECT_EQ(s.views[0].overrideState, override::FileState::matches);
  EXPECT_EQ(s.views[0].status.state, override::FileState::matches);
  EXPECT_TRUE(s.views[0].restore.plan.buttonEnabled);
  EXPECT_EQ(s.views[1].overrideState, override::FileState::notRecorded);
  EXPECT_EQ(s.views[1].status.state, override::FileState::notRecorded);
  EXPECT_FALSE(s.views[1].restore.plan.buttonEnabled);

  // An action's refresh reads neither the modes nor the record.
  const std::size_t manifestNow = counted.disk.readsOf(manifest);
  const Snapshot action = w.service.refresh(Reading::action);
  EXPECT_TRUE(action.views.empty());
  EXPECT_EQ(counted.disk.readsOf(manifest), manifestNow);
}

}  // namespace
}  // namespace crispen::service
