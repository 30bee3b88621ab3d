#include "override/manifest.h"

#include <gtest/gtest.h>

#include "override/sha256.h"

namespace crispen::override {
namespace {

InstallRecord sample() {
  InstallRecord r;
  r.when = "2024-03-07T09:05:02";
  r.vendorId = 1552;
  r.productId = 49414;
  r.displayName = "Color LCD \"x\" ✌️";
  r.installedPath =
      "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-610/"
      "DisplayProductID-c106";
  r.installedSha256 = sha256Hex("file");
  r.backupPath = "/Users/me/Library/Application Support/Crispen/Backups/2024/x";
  r.installedCopy = "/Users/me/Library/Application Support/Crispen/Backups/2024/installed/y";
  r.pending = true;
  return r;
}

bool same(const InstallRecord& a, const InstallRecord& b) {
  return a.when == b.when && a.vendorId == b.vendorId && a.productId == b.productId &&
         a.displayName == b.displayName && a.installedPath == b.installedPath &&
         a.installedSha256 == b.installedSha256 && a.backupPath == b.backupPath &&
         a.installedCopy == b.installedCopy && a.pending == b.pending;
}

TEST(Manifest, ReadsBackWhatItWrites) {
  InstallRecord plain = sample();
  plain.backupPath.reset();
  plain.installedCopy.reset();
  plain.pending = false;
  const Manifest m = parseManifest(manifestText({sample(), plain}));
  ASSERT_FALSE(m.damaged);
  ASSERT_EQ(m.records.size(), 2u);
  EXPECT_TRUE(same(m.records[0], sample()));
  EXPECT_TRUE(same(m.records[1], plain));
  // Only settled records count as the last install.
  EXPECT_TRUE(same(*lastFor(m, 1552, 49414), plain));
}

TEST(Manifest, ReadsWhatEarlierVersionsWrote) {
  const Manifest m = parseManifest(R"({"installs": [{"backupPath": null, "display": "DELL",
      "installedPath": "/System/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-10ac/DisplayProductID-4073",
      "installedSha256": "ab", "productId": 16499, "vendorId": 4268, "when": "2024"}], "version": 1})");
  ASSERT_FALSE(m.damaged);
  ASSERT_EQ(m.records.size(), 1u);
  EXPECT_FALSE(m.records[0].pending);
  EXPECT_FALSE(m.records[0].installedCopy);
}

TEST(Manifest, AnyEntryThatDoesNotReadSpoilsTheWhole) {
  const std::string good = manifestText({sample()});
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"\"vendorId\": 1552", "\"vendorId\": -1"},
      {"\"vendorId\": 1552", "\"vendorId\": 4294967296"},
      {"\"vendorId\": 1552", "\"vendorId\": \"1552\""},
      {"\"state\": \"pending\"", "\"state\": \"maybe\""},
      {"/Library/Displays", "Library/Displays"},
      {"Overrides/DisplayVendorID-610", "Overrides/../../../../etc"},
      {"Backups/2024/x", "Backups/2024/./x"},
      {"Backups/2024/installed", "Backups//installed"},
      {"\"version\": 1", "\"version\": 2"},
      {"\"installs\": [", "\"installs\": {\"a\": ["},
  };
  for (const auto& [from, to] : edits) {
    std::string text = good;
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    const Manifest m = parseManifest(text);
    EXPECT_TRUE(m.damaged) << to;
    EXPECT_TRUE(m.records.empty()) << to;
  }
  for (const char* text : {"", "[]", "{", "null", "{\"version\": 1}"}) {
    EXPECT_TRUE(parseManifest(text).damaged) << text;
  }
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // 55 and 56 bytes: the length fits in the last block, or needs another.
  EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
}  // namespace crispen::override
