// macsim's csrutil in the real tool's wording.
#include "csrutil.h"

#include <gtest/gtest.h>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

using macsim::Host;

TEST(Csrutil, PrintsTheRealSentences) {
  Host h;
  h.sip = macsim::Sip::disabled;
  EXPECT_EQ(macsim::runCsrutil({"status"}, h).out,
            "System Integrity Protection status: disabled.\n");
  h.sip = macsim::Sip::enabled;
  EXPECT_EQ(macsim::runCsrutil({"status"}, h).out,
            "System Integrity Protection status: enabled.\n");
  h.sip = macsim::Sip::custom;
  const std::string custom = macsim::runCsrutil({"status"}, h).out;
  EXPECT_EQ(custom.rfind("System Integrity Protection status: unknown (Custom Configuration).\n\n"
                         "Configuration:\n\tApple Internal: disabled\n\tKext Signing: disabled\n",
                         0),
            0u);
  const std::string end = "leave your machine in an unknown state.\n";
  ASSERT_GE(custom.size(), end.size());
  EXPECT_EQ(custom.substr(custom.size() - end.size()), end);
  EXPECT_NE(macsim::runCsrutil({}, h).status, 0);
}

}  // namespace
}  // namespace crispen::testkit
