#include "override/install_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crispen::override {
namespace {

TEST(ParseVersion, ReadsNumericComponentsAndRejectsMalformedText) {
  struct Case {
    std::string text;
    std::optional<MacVersion> expected;
  };
  const std::vector<Case> cases = {
      {"10.15.7", MacVersion{10, 15, 7}},
      {"11.7.10", MacVersion{11, 7, 10}},
      {"14.6.1", MacVersion{14, 6, 1}},
      {"15.2", MacVersion{15, 2, 0}},
      {"26.1", MacVersion{26, 1, 0}},
      {"10.14", MacVersion{10, 14, 0}},
      {"26", MacVersion{26, 0, 0}},
      {"14.6.1\n", MacVersion{14, 6, 1}},
      {"  15.2 \r\n", MacVersion{15, 2, 0}},
      {"10.150", MacVersion{10, 150, 0}},
      {"010.09", MacVersion{10, 9, 0}},
      {"999999999.0", MacVersion{999999999, 0, 0}},
      {"", std::nullopt},
      {" \n", std::nullopt},
      {"abc", std::nullopt},
      {"10.", std::nullopt},
      {"-1", std::nullopt},
      {".5", std::nullopt},
      {"10..1", std::nullopt},
      {"10.15.7.1", std::nullopt},
      {"10 .15", std::nullopt},
      {"14.6\n15.0", std::nullopt},
      {"+14", std::nullopt},
      {"14.6b", std::nullopt},
      {"1000000000.0", std::nullopt},  // ten digits may not fit in 32 bits
  };
  for (const Case& c : cases) {
    const std::optional<MacVersion> got = parseVersion(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << "[" << c.text << "]";
    if (got) {
      EXPECT_TRUE(*got == *c.expected)
          << "[" << c.text << "] gave " << got->major << "." << got->minor << "." << got->patch;
    }
  }
}

TEST(PlanFor, ChoosesFolderPreconditionsRemountAndSourcePerSystem) {
  const std::string sys = kSystemOverridesFolder;
  const std::string lib = kLibraryOverridesFolder;
  struct Case {
    std::string version;
    bool appleSilicon;
    std::string folder;
    bool sip, dr, remount;
    InstallSource source;
  };
  const auto sudo = InstallSource::sudoCopy;
  const auto owned = InstallSource::ownedCopy;
  const std::vector<Case> cases = {
      {"10.13.6", false, sys, true, true, false, sudo},
      {"10.14.6\n", false, sys, true, true, false, sudo},
      {"10.15", false, sys, true, true, true, sudo},
      {"10.15.7", false, sys, true, true, true, sudo},
      {"10.150", false, lib, false, true, false, owned},  // not Catalina
      {"10.16", false, lib, false, true, false, owned},   // Big Sur under its old number
      {"11.7.10", false, lib, false, true, false, owned},
      {"14.6.1", false, lib, false, true, false, owned},
      {"26.1", false, lib, false, true, false, owned},
      {"11.0.1", true, lib, false, false, false, owned},
      {"15.2", true, lib, false, false, false, owned},
      // An unreadable version is treated as the oldest flow...
      {"", false, sys, true, true, false, sudo},
      {"abc", false, sys, true, true, false, sudo},
      // ...except on Apple Silicon, which only runs sealed systems.
      {"", true, lib, false, false, false, owned},
      {"10.14", true, lib, false, false, false, owned},
      {"10.15.7", true, lib, false, false, false, owned},
  };
  for (const Case& c : cases) {
    const InstallPlan plan = planFor(c.version, c.appleSilicon);
    const std::string label = "[" + c.version + "] appleSilicon=" + std::to_string(c.appleSilicon);
    EXPECT_EQ(plan.overridesFolder, c.folder) << label;
    EXPECT_EQ(plan.sipMustBeDisabled, c.sip) << label;
    EXPECT_EQ(plan.displayResolutionRequired, c.dr) << label;
    EXPECT_EQ(plan.remountSystemVolume, c.remount) << label;
    EXPECT_EQ(plan.source, c.source) << label;
    EXPECT_EQ(plan.fileVariant, c.appleSilicon ? FileVariant::appleSilicon : FileVariant::intel)
        << label;
    ASSERT_FALSE(plan.consultedFolders.empty()) << label;
    EXPECT_EQ(plan.consultedFolders.front(), plan.overridesFolder) << label;
  }
}

TEST(PlanFor, NamesEveryFolderTheSystemReads) {
  using Folders = std::vector<std::string>;
  const std::string sys = kSystemOverridesFolder;
  const std::string lib = kLibraryOverridesFolder;
  EXPECT_EQ(planFor("10.14.6", false).consultedFolders, (Folders{sys}));
  EXPECT_EQ(planFor("10.15.7", false).consultedFolders, (Folders{sys, lib}));
  EXPECT_EQ(planFor("14.6.1", false).consultedFolders, (Folders{lib, sys}));
  EXPECT_EQ(planFor("14.6.1", true).consultedFolders, (Folders{lib, sys}));
}

TEST(PlanFor, WarnsThatAppleSiliconBefore12Point4MayIgnoreTheFile) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"11.7.10", true}, {"12.3.1", true}, {"12.4", false}, {"12.10", false},
      {"13.0", false},   {"26.1", false},  {"", false},  // unknown: no claim either way
  };
  for (const auto& [version, warns] : cases) {
    EXPECT_EQ(planFor(version, true).fileMayBeIgnored, warns) << "[" << version << "]";
    EXPECT_FALSE(planFor(version, false).fileMayBeIgnored) << "[" << version << "] on Intel";
  }
}

TEST(CurrentModes, ReadableInJsonFromTenFifteenOn) {
  for (const char* v : {"10.15", "10.15.7", "11.7.10", "15.1", "26.0"}) {
    EXPECT_TRUE(currentModesReadable(v)) << v;
  }
  for (const char* v : {"10.14.6", "10.13", "", "x"}) EXPECT_FALSE(currentModesReadable(v)) << v;
}

}  // namespace
}  // namespace crispen::override
