// The start-up status probe: its parsers on real macOS output, and the
// probe painting the real window from a Shell double.
#include "status/probe.h"

#include <gtest/gtest.h>

#include "support/core_support.h"

namespace crispen::status {
namespace {

using testkit::fixture;
using testkit::kListings;
using testkit::kSipCustom;
using testkit::kSipDisabled;
using testkit::kSipEnabled;
using testkit::Listing;

TEST(ProbeParsers, DisplayIdsAtAnyTreeDepth) {
  for (const Listing& l : kListings) {
    const std::string listing = fixture(l.file);
    EXPECT_EQ(displayIds(listing, "DisplayVendorID"), l.vendor) << l.file;
    EXPECT_EQ(displayIds(listing, "DisplayProductID"), l.product) << l.file;
  }
}

TEST(ProbeParsers, TwoDisplaysGiveTwoLines) {
  const std::string listing = fixture("ioreg/two-displays.txt");
  EXPECT_EQ(displayIds(listing, "DisplayVendorID"), "12462\n19501");
  EXPECT_EQ(displayIds(listing, "DisplayProductID"), "0\n38294");
}

TEST(ProbeParsers, DisplayIdsSkipLinesWithoutTheKeyAndValue) {
  EXPECT_EQ(displayIds("", "DisplayVendorID"), "");
  // The prefs key names the IDs in hex inside a string; a dictionary value
  // written without spaces is not the property itself.
  EXPECT_EQ(displayIds("  |   \"IODisplayPrefsKey\" = \"x/AppleDisplay-610-a0\"\n"
                       "  |   \"IODisplayAttributes\" = {\"DisplayVendorID\"=1552}\n"
                       "  |   \"DisplayVendorIDs\" = 99\n"
                       "  |   \"DisplayVendorID\" = 1552\n",
                       "DisplayVendorID"),
            "1552");
}

TEST(ProbeParsers, EdidHexOfRealListingsOfEverySize) {
  for (const Listing& l : kListings) {
    const std::string edidLines = testkit::grepped(fixture(l.file), "IODisplayEDID");
    EXPECT_EQ(edidHex(edidLines), testkit::hexOf(fixture(l.edidFile))) << l.file;
  }
}

TEST(ProbeParsers, EdidHexCutsTheLastDisplayAndFallsBackToTheColumnCut) {
  EXPECT_EQ(edidHex("  \"IODisplayEDID\" = <00ff11>\n  \"IODisplayEDID\" = <00ee22>\n"), "00ee22");
  EXPECT_EQ(edidHex(""), "");
  // Without a "<...>" pair the last 514 characters, then the first 512.
  const std::string longLine(600, 'a');
  EXPECT_EQ(edidHex(longLine + "\n"), longLine.substr(87, 512));
  const std::string line513(513, 'b');
  EXPECT_EQ(edidHex(line513), line513.substr(0, 512));
  const std::string shortLine = std::string(298, 'c') + ">\n";
  EXPECT_EQ(edidHex(shortLine), shortLine);
}

TEST(ProbeParsers, SipDisabledOnlyForTheDisabledSentence) {
  EXPECT_TRUE(sipDisabled(kSipDisabled));
  EXPECT_FALSE(sipDisabled(kSipEnabled));
  EXPECT_FALSE(sipDisabled(kSipCustom));
  EXPECT_FALSE(sipDisabled(""));
  EXPECT_FALSE(sipDisabled("System Integrity Protection status: Disabled.\n"));
  EXPECT_FALSE(sipDisabled("System Integrity Protection status: disabled."));
}

TEST(ProbeParsers, DisplayResolutionOnOnlyForOne) {
  struct Case {
    const char* output;
    bool on;
  };
  for (const Case& c : {Case{"1\n", true}, Case{" 1 \n", true}, Case{"0\n", false}, Case{"", false},
                        Case{"true\n", false}, Case{"10\n", false}}) {
    EXPECT_EQ(displayResolutionOn(c.output), c.on) << '"' << c.output << '"';
  }
}

TEST(ProbeParsers, VersionLabel) {
  EXPECT_EQ(versionLabel("10.14.6", "18G103\n"), "10.14.6（18G103） \n");
  EXPECT_EQ(versionLabel("", ""), "（） \n");
}

}  // namespace
}  // namespace crispen::status
