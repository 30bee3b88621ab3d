// macsim's mount: remounting the system volume.
#include "mount.h"

#include <gtest/gtest.h>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

using macsim::Host;

TEST(Mount, RemountsOnlyWithUwAndOnlyWithoutSip) {
  const fs::path dir = freshWorkDir();
  fs::create_directories(dir / "System/Library");
  fs::permissions(dir / "System/Library", fs::perms::owner_read | fs::perms::owner_exec);
  Host h;
  h.productVersion = "10.15.7";
  EXPECT_EQ(macsim::runMount({"-w", "/"}, h, dir / "System").status, 64);
  EXPECT_EQ(macsim::runMount({"-uw", "/Volumes/x"}, h, dir / "System").status, 64);
  h.sip = macsim::Sip::enabled;
  EXPECT_NE(macsim::runMount({"-uw", "/"}, h, dir / "System").status, 0);
  EXPECT_EQ(fs::status(dir / "System/Library").permissions() & fs::perms::owner_write,
            fs::perms::none);
  h.sip = macsim::Sip::disabled;
  EXPECT_EQ(macsim::runMount({"-uw", "/"}, h, dir / "System").status, 0);
  EXPECT_NE(fs::status(dir / "System/Library").permissions() & fs::perms::owner_write,
            fs::perms::none);
  EXPECT_NE(macsim::runMount({}, h, dir / "System").out.find("read-only"), std::string::npos);
}

}  // namespace
}  // namespace crispen::testkit
