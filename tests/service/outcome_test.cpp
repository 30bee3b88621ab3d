// Requests and the outcomes the service hands both front ends: the ending,
// the headline, the body and the exit status, whatever the front end.
#include <gtest/gtest.h>

#include "override/override_texts.h"
#include "override/safety_texts.h"
#include "service/service.h"
#include "service/service_texts.h"
#include "support/core_support.h"

namespace crispen::service {
namespace {

struct World {
  testkit::FakeShell shell;
  testkit::FakeScripts scripts;
  exec::PosixDisk disk;
  testkit::FixedClock clock;
  testkit::ScratchFolder home;
  testkit::ScratchFolder overrides;
  Service service{{shell, scripts, disk, clock, home.path() + "/Backups", overrides.path()}};
};

displays::Display intelDisplay() {
  displays::Display d;
  d.vendorId = 1552;
  d.productId = 49414;
  d.name = "Cinema HD";
  d.native = displays::Size{2560, 1600};
  return d;
}

TEST(Outcomes, EngineEndingsTakeOneHeadlineAndExitStatusEach) {
  using override::OutcomeKind;
  using override::Step;
  const struct {
    OutcomeKind kind;
    Step step;
    Ending ending;
    const char* installHeadline;
    const char* restoreHeadline;
    int exit;
  } cases[] = {
      {OutcomeKind::done, Step::finished, Ending::done, "", "", kExitDone},
      {OutcomeKind::cancelled, Step::copy, Ending::cancelled, "开启失败",
       override::safety_texts::kRestoreTitle, kExitCancelled},
      {OutcomeKind::failed, Step::copy, Ending::failed, "开启失败",
       override::safety_texts::kRestoreFailedTitle, kExitFailed},
      {OutcomeKind::failed, Step::check, Ending::failed, "开启失败",
       override::safety_texts::kRestoreFailedTitle, kExitFailed},
      {OutcomeKind::failed, Step::backup, Ending::failed, "错误提示",
       override::safety_texts::kRestoreFailedTitle, kExitFailed},
      {OutcomeKind::refused, Step::preconditions, Ending::refused, "错误提示",
       override::safety_texts::kRestoreTitle, kExitRefused},
  };
  for (const auto& c : cases) {
    override::Outcome engine;
    engine.kind = c.kind;
    engine.step = c.step;
    engine.body = "body";
    const Outcome install = installOutcome(engine);
    const Outcome restore = restoreOutcome(engine);
    SCOPED_TRACE(install.exitStatus);
    EXPECT_EQ(install.ending, c.ending);
    EXPECT_EQ(install.headline, c.installHeadline);
    EXPECT_EQ(install.exitStatus, c.exit);
    EXPECT_EQ(install.body, "body");
    EXPECT_EQ(restore.headline, c.restoreHeadline);
    EXPECT_EQ(restore.exitStatus, c.exit);
  }
  // Undone, but the record could not say so: told, still done.
  override::Outcome unrecorded;
  unrecorded.recordUpdated = false;
  const Outcome told = restoreOutcome(unrecorded);
  EXPECT_EQ(told.ending, Ending::done);
  EXPECT_EQ(told.headline, override::safety_texts::kRestoreTitle);
  EXPECT_EQ(told.body, override::safety_texts::kRestoreNotRecordedBody);
}

TEST(Outcomes, InstallRefusalsInTheWindowsOrder) {
  World w;
  InstallChoice ready;
  ready.display = intelDisplay();
  ready.modes = {"1920x1080"};
  ready.version = "10.14.6";
  ready.sipDisabled = true;
  ready.displayResolutionEnabled = true;
  EXPECT_FALSE(w.service.refusal(w.service.installRequest(ready)));

  InstallChoice sipOn = ready;
  sipOn.sipDisabled = false;
  sipOn.displayResolutionEnabled = false;
  InstallChoice drOff = ready;
  drOff.displayResolutionEnabled = false;
  InstallChoice empty = ready;
  empty.modes.clear();
  InstallChoice none = ready;
  none.display.reset();
  InstallChoice noneSaid = none;
  noneSaid.noDisplayBody = "why";
  // Sonoma on Intel keeps SIP on but needs the preference.
  InstallChoice sonoma = sipOn;
  sonoma.version = "14.6.1";
  const struct {
    const InstallChoice* choice;
    const char* body;
  } cases[] = {
      {&sipOn, override::kSipOnBody},
      {&drOff, override::kDrOffBody},
      {&empty, ""},
      {&none, override::safety_texts::kDisplayListUnreadableBody},
      {&noneSaid, "why"},
      {&sonoma, override::kDrOffBody},
  };
  for (const auto& c : cases) {
    const override::InstallRequest request = w.service.installRequest(*c.choice);
    EXPECT_EQ(request.plan.overridesFolder, w.overrides.path());
    const std::optional<Outcome> no = w.service.refusal(request);
    ASSERT_TRUE(no) << c.body;
    EXPECT_EQ(no->ending, Ending::refused);
    EXPECT_EQ(no->headline, "错误提示");
    EXPECT_EQ(no->exitStatus, kExitRefused);
    EXPECT_NE(no->body.find(c.body), std::string::npos) << no->body;
  }
  EXPECT_TRUE(w.scripts.sources.empty());
}

TEST(Outcomes, ReinstallWithNothingToPutBackIsRefusedUnderItsOwnHeadline) {
  World w;
  InstallChoice c;
  c.version = "10.14.6";
  const Service::Reinstall noDisplay = w.service.reinstallRequest(c);
  ASSERT_TRUE(noDisplay.refused);
  EXPECT_TRUE(noDisplay.nothingToPutBack);
  EXPECT_EQ(noDisplay.refused->headline, kReinstallTitle);
  c.display = intelDisplay();
  const Service::Reinstall noCopy = w.service.reinstallRequest(c);
  ASSERT_TRUE(noCopy.refused);
  EXPECT_TRUE(noCopy.nothingToPutBack);
  EXPECT_EQ(noCopy.refused->body, kNothingToReinstall);
  EXPECT_EQ(noCopy.refused->exitStatus, kExitRefused);
}

TEST(Outcomes, DisplayResolutionSwitchDoneFailedOrCancelled) {
  const struct {
    bool runs;
    const char* errors;
    Ending ending;
    int exit;
  } cases[] = {
      {true, "", Ending::done, kExitDone},
      {false, "execution error: The command exited with a non-zero status. (1)\n", Ending::failed,
       kExitFailed},
      {false, testkit::kCancelledErrors, Ending::cancelled, kExitCancelled},
  };
  for (const auto& c : cases) {
    World w;
    w.scripts.answer = c.runs;
    w.scripts.refusalErrors = c.errors;
    const Outcome o = w.service.enableDisplayResolution();
    EXPECT_EQ(o.ending, c.ending);
    EXPECT_EQ(o.exitStatus, c.exit);
    ASSERT_EQ(w.scripts.sources.size(), 1u);
    EXPECT_NE(w.scripts.sources[0].find("DisplayResolutionEnabled -bool true"), std::string::npos);
    if (c.runs) continue;
    EXPECT_EQ(o.headline, "错误提示");
    EXPECT_EQ(o.body, kDrFailedBody);
  }
}

}  // namespace
}  // namespace crispen::service
