// What both front ends say of the system and keep chosen: the lights by the
// plan, the first steps, and the display that stays chosen after a read.
#include "service/guidance.h"

#include <gtest/gtest.h>

#include "status/probe.h"

namespace crispen::service {
namespace {

override::InstallPlan planNeeding(bool sipOff, bool displayResolution) {
  override::InstallPlan p;
  p.sipMustBeDisabled = sipOff;
  p.displayResolutionRequired = displayResolution;
  return p;
}

TEST(Guidance, TheLightsAreFaultsOnlyWhereThePlanNeedsOtherwise) {
  struct Case {
    bool sipOff, drOn, planSip, planDr;
    texts::Message sip;
    bool sipFault;
    texts::Message dr;
    bool drFault;
  };
  const Case cases[] = {
      {true, true, true, true, status::kSipOff, false, status::kDrOn, false},
      {false, false, true, true, status::kSipOn, true, status::kDrOff, true},
      // macOS 11 and later on Intel: SIP may stay on, the preference is needed.
      {false, false, false, true, status::kSipOnNotNeeded, false, status::kDrOff, true},
      // Apple Silicon: neither is needed.
      {false, false, false, false, status::kSipOnNotNeeded, false, status::kDrOffNotNeeded, false},
  };
  for (const Case& c : cases) {
    const override::InstallPlan plan = planNeeding(c.planSip, c.planDr);
    const Light sip = sipLight(c.sipOff, plan);
    const Light dr = displayResolutionLight(c.drOn, plan);
    EXPECT_EQ(sip.text, c.sip);
    EXPECT_EQ(sip.fault, c.sipFault);
    EXPECT_EQ(dr.text, c.dr);
    EXPECT_EQ(dr.fault, c.drFault);
  }
  // Before a plan, the probe's lights are the original ones: what the
  // original plan (both needed) says.
  for (const bool on : {false, true}) {
    const override::InstallPlan original = planNeeding(true, true);
    EXPECT_EQ(probeSipLight(on).text, sipLight(on, original).text);
    EXPECT_EQ(probeSipLight(on).fault, sipLight(on, original).fault);
    EXPECT_EQ(probeDisplayResolutionLight(on).text, displayResolutionLight(on, original).text);
    EXPECT_EQ(probeDisplayResolutionLight(on).fault, displayResolutionLight(on, original).fault);
  }
  EXPECT_STREQ(lightImage(probeSipLight(true)), status::kGreen);
  EXPECT_STREQ(lightImage(probeSipLight(false)), status::kRed);
  EXPECT_EQ(firstStepsFor(planNeeding(true, true)), FirstSteps::original);
  EXPECT_EQ(firstStepsFor(planNeeding(false, true)), FirstSteps::intelModern);
  EXPECT_EQ(firstStepsFor(planNeeding(false, false)), FirstSteps::appleSilicon);
}

TEST(Guidance, TheSameMonitorStaysChosenElseTheFirstExternal) {
  displays::Display panel;
  panel.vendorId = 0x610;
  panel.productId = 0xa050;
  panel.builtIn = true;
  displays::Display dell;
  dell.vendorId = 0x10ac;
  dell.productId = 0x4073;
  dell.serial = "1";
  displays::Display otherDell = dell;
  otherDell.serial = "2";

  const Choice none = choiceAfterRead({}, &dell);
  EXPECT_FALSE(none.index.has_value());
  const Choice kept = choiceAfterRead({dell, otherDell, panel}, &otherDell);
  EXPECT_EQ(kept.index, std::optional<std::size_t>(1));
  EXPECT_TRUE(kept.kept);
  // The unit chosen before is gone: the first external, not kept.
  const Choice first = choiceAfterRead({panel, dell}, &otherDell);
  EXPECT_EQ(first.index, std::optional<std::size_t>(1));
  EXPECT_FALSE(first.kept);
  EXPECT_EQ(choiceAfterRead({panel}, nullptr).index, std::optional<std::size_t>(0));
}

}  // namespace
}  // namespace crispen::service
