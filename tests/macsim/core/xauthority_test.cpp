// X cookies handed into the private root.
#include "xauthority.h"

#include <gtest/gtest.h>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

// One entry of an X authority file: family, then four counted fields.
std::string authEntry(unsigned family, const std::string& address, const std::string& number,
                      const std::string& cookie) {
  const auto counted = [](const std::string& f) {
    return std::string{static_cast<char>(f.size() >> 8), static_cast<char>(f.size() & 0xff)} + f;
  };
  return std::string{static_cast<char>(family >> 8), static_cast<char>(family & 0xff)} +
         counted(address) + counted(number) + counted("MIT-MAGIC-COOKIE-1") + counted(cookie);
}

TEST(XAuthority, CookiesServeAnyHostNameAndBrokenFilesAreRefused) {
  // Family 256 is a local host name; the private root has another name.
  const std::string cookie(16, '\x5a');
  const std::string longAddress(300, 'h');  // a length above 255 spans both bytes
  const std::string file = authEntry(256, "build-box", "99", cookie) +
                           authEntry(0, std::string("\x7f\0\0\1", 4), "0", cookie) +
                           authEntry(256, longAddress, "1", cookie);
  const auto any = macsim::cookiesForAnyHost(file);
  ASSERT_TRUE(any);
  EXPECT_EQ(*any, authEntry(0xffff, "build-box", "99", cookie) +
                      authEntry(0xffff, std::string("\x7f\0\0\1", 4), "0", cookie) +
                      authEntry(0xffff, longAddress, "1", cookie));
  EXPECT_FALSE(macsim::cookiesForAnyHost(""));
  EXPECT_FALSE(macsim::cookiesForAnyHost(file.substr(0, file.size() - 1)));  // cut short
  EXPECT_FALSE(macsim::cookiesForAnyHost(file + "\x01"));                    // trailing byte
}

}  // namespace
}  // namespace crispen::testkit
