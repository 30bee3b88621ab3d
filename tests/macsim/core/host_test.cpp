// Host descriptions: the shipped ones and mistakes in them.
#include "host.h"

#include <gtest/gtest.h>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

using macsim::Host;

TEST(HostDescription, ParsesShippedHostsAndReportsMistakesByLine) {
  for (const char* name : {"default", "catalina", "sip-enabled", "two-displays", "no-display"}) {
    std::string error;
    const auto h = macsim::loadHost(std::string(MACSIM_HOSTS) + "/" + name + ".host", &error);
    ASSERT_TRUE(h) << error;
    for (const auto& d : h->displays) EXPECT_TRUE(fs::is_regular_file(d.edidPath)) << d.edidPath;
    // What the launcher hands to the tools reads back the same.
    const auto again = macsim::parseHost(macsim::formatHost(*h), "/", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(macsim::formatHost(*again), macsim::formatHost(*h));
  }
  const struct {
    const char* text;
    const char* error;
  } bad[] = {{"sip = off\n", "line 1: sip"},
             {"# c\n\nhostname = a b\n", "line 3: hostname"},
             {"display = x.bin\n", "line 1: display"},
             {"display = x.bin deep\n", "line 1: display"},
             {"display = x.bin 99\n", "line 1: display"},
             {"colour = red\n", "line 1: unknown key"},
             {"authorization\n", "line 1: expected"}};
  for (const auto& b : bad) {
    std::string error;
    EXPECT_FALSE(macsim::parseHost(b.text, "/", &error)) << b.text;
    EXPECT_EQ(error.rfind(b.error, 0), 0u) << error;
  }
}

TEST(HostDescription, TenFifteenStartsWithAReadOnlySystemVolume) {
  for (const auto& [version, readOnly] :
       std::vector<std::pair<std::string, bool>>{{"10.15", true},
                                                 {"10.15.7", true},
                                                 {"10.14.6", false},
                                                 {"10.150", false},
                                                 {"11.6", false}}) {
    Host h;
    h.productVersion = version;
    EXPECT_EQ(h.systemStartsReadOnly(), readOnly) << version;
  }
  Host h;
  h.systemReadOnly = true;
  EXPECT_TRUE(h.systemStartsReadOnly());
}

}  // namespace
}  // namespace crispen::testkit
