// macsim's ioreg against the real tool's layout, since the program's parsing
// is tested against it.
#include "ioreg_listing.h"

#include <gtest/gtest.h>

#include "macsim_test_util.h"
#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

using macsim::Host;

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
  EXPECT_EQ(longest(macsim::runIoreg({"-l"}, h, 80).out), 80u);  // a terminal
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
  EXPECT_TRUE(
      linesWith(macsim::runIoreg({}, hostWith({{"DEL-4073-128.bin", 8}}), 0).out, "\" = ").empty());
}

}  // namespace
}  // namespace crispen::testkit
