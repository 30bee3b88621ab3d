#include "displays/edid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "displays/base64.h"

namespace crispen::displays {
namespace {

Bytes readEdid(const std::string& file) {
  std::ifstream in(std::string(CRISPEN_FIXTURES) + "/edid/" + file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Expected {
  const char* file;
  std::size_t size;
  std::uint16_t vendor;
  std::uint16_t product;
  const char* code;
  std::optional<std::string> name;
  Size native;
};

// From tests/fixtures/edid/manifest.json; the native sizes are each file's
// first detailed timing.
const std::vector<Expected> kFixtures = {
    {"AOC-2360-128.bin", 128, 1507, 9056, "AOC", "2360", {1920, 1080}},
    {"APP-c106-128.bin", 128, 1552, 49414, "APP", "Color LCD", {2048, 1536}},
    {"BNQ-78a4-128.bin", 128, 2513, 30884, "BNQ", "BenQ GL2450", {1920, 1080}},
    {"DEL-4048-128.bin", 128, 4268, 16456, "DEL", "DEL 1908FPBLK", {1280, 1024}},
    {"DEL-4073-128.bin", 128, 4268, 16499, "DEL", "DELL U2312HM", {1920, 1080}},
    {"ENC-2394-128.bin", 128, 5571, 9108, "ENC", "EV2316W", {1920, 1080}},
    {"GSM-56d9-128.bin", 128, 7789, 22233, "GSM", "W2442", {1920, 1080}},
    {"HWP-26a4-128.bin", 128, 8944, 9892, "HWP", "Compaq WF1907", {1440, 900}},
    {"LEN-0-128.bin", 128, 12462, 0, "LEN", "LEN-A340W-C-A", {1920, 1080}},
    {"LGD-0-128.bin", 128, 12516, 0, "LGD", std::nullopt, {1024, 576}},
    {"MEI-96a2-128.bin", 128, 13481, 38562, "MEI", std::nullopt, {2880, 1620}},
    {"SAM-1ae-128.bin", 128, 19501, 430, "SAM", "SyncMaster", {1600, 1200}},
    {"APP-9232-256.bin", 256, 1552, 37426, "APP", "Cinema HD", {1280, 800}},
    {"AUS-278d-256.bin", 256, 1715, 10125, "AUS", "ROG XG279Q", {2560, 1440}},
    {"DEL-2005-256.bin", 256, 4268, 8197, "DEL", "D1918H", {1366, 768}},
    {"GSM-0-256.bin", 256, 7789, 0, "GSM", "LG TV", {1360, 768}},
    {"LHC-ffff-256.bin", 256, 12547, 65535, "LHC", "27F34KCPD", {3840, 2160}},
    {"MEI-a296-256.bin", 256, 13481, 41622, "MEI", "Panasonic-TV", {3840, 2160}},
    {"PHL-8c3-256.bin", 256, 16652, 2243, "PHL", "Philips 271P4", {1920, 1080}},
    {"SAM-9596-256.bin", 256, 19501, 38294, "SAM", "CJG9S", {3840, 1080}},
    {"BOE-cb4-384.bin", 384, 2533, 3252, "BOE", "NE135A1M-NY1", {2880, 1920}},
    {"DEL-40b6-384.bin", 384, 4268, 16566, "DEL", "DELL UP2715K", {2560, 1440}},
    {"GSM-5b10-384.bin", 384, 7789, 23312, "GSM", "LG UltraFine", {3840, 2160}},
    {"SAM-7256-384.bin", 384, 19501, 29270, "SAM", "Odyssey G8", {3840, 2160}},
};

TEST(Edid, DecodesEveryRealEdid) {
  for (const Expected& e : kFixtures) {
    SCOPED_TRACE(e.file);
    const Bytes edid = readEdid(e.file);
    ASSERT_EQ(edid.size(), e.size);
    EXPECT_EQ(edidVendorId(edid), e.vendor);
    EXPECT_EQ(edidProductId(edid), e.product);
    EXPECT_EQ(manufacturerCode(e.vendor), e.code);
    EXPECT_EQ(vendorIdFromCode(e.code), e.vendor);
    EXPECT_EQ(edidMonitorName(edid), e.name);
    EXPECT_EQ(edidNativeSize(edid), e.native);
    const EdidCheck check = checkEdid(edid);
    EXPECT_FALSE(check.damaged);
    EXPECT_TRUE(check.badChecksumBlocks.empty());
    EXPECT_EQ(hexToBytes(bytesToHex(edid)), edid);
  }
}

TEST(Edid, HexAndBase64FormsMatchTheRealBytes) {
  // DEL-4073-128.bin as the manifest writes it, and as `base64` wraps it.
  const std::string hex =
      "00ffffffffffff0010ac73404c374e430f170104a5331d783bdd45a3554fa027125054a54b00714f"
      "8180d1c001010101010101010101023a801871382d40582c4500fe1f1100001e000000ff004b4638"
      "3759333444434e374c0a000000fc0044454c4c205532333132484d0a000000fd00384c1e5311000a"
      "2020202020200098";
  const std::string wrapped =
      "AP///////wAQrHNATDdOQw8XAQSlMx14O91Fo1VPoCcSUFSlSwBxT4GA0cABAQEBAQEBAQEBAjqA\n"
      "GHE4LUBYLEUA/h8RAAAeAAAA/wBLRjg3WTM0RENON0wKAAAA/ABERUxMIFUyMzEySE0KAAAA/QA4\n"
      "TB5TEQAKICAgICAgAJg=\n";
  const Bytes edid = readEdid("DEL-4073-128.bin");
  EXPECT_EQ(bytesToHex(edid), hex);
  EXPECT_EQ(hexToBytes(hex), edid);
  EXPECT_EQ(base64Decode(wrapped), edid);
  EXPECT_EQ(bytesToHex({0x00, 0x0a, 0xff}), "000aff");
}

TEST(Edid, HexTextReadsBothCasesAndRefusesAnythingElse) {
  const std::vector<std::pair<std::string, std::optional<Bytes>>> cases = {
      {"", Bytes{}},           {"00FFab", Bytes{0x00, 0xff, 0xab}},
      {"0", std::nullopt},     {"0g", std::nullopt},
      {"00 ff", std::nullopt}, {"<00ff>", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(hexToBytes(text), expected) << text;
}

TEST(Edid, ManufacturerCodeNeedsThreeLetters) {
  const std::vector<std::pair<std::uint32_t, std::optional<std::string>>> codes = {
      {0x10ac, "DEL"},         {0x0421, "AAA"},
      {0x6b5a, "ZZZ"},         {0x1c54, "GBT"},
      {0, std::nullopt},                                // all letters zero: an empty ID, not "@@@"
      {0x0420, std::nullopt},  {0x6b5b, std::nullopt},  // a letter of 0 or 27
      {0x90ac, std::nullopt},                           // bit 15 set
      {0x10000, std::nullopt}, {0xffffffff, std::nullopt},
  };
  for (const auto& [id, code] : codes) EXPECT_EQ(manufacturerCode(id), code) << id;
  for (const char* bad : {"", "DE", "DELL", "del", "D3L", "DE@", "DE[", "ÄBC"}) {
    EXPECT_EQ(vendorIdFromCode(bad), std::nullopt) << bad;
  }
}

// A base block with a valid header, a detailed timing in the first slot
// and display descriptors wherever the test puts them.
Bytes baseBlock() {
  Bytes edid(128, 0);
  const Bytes header = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
  std::copy(header.begin(), header.end(), edid.begin());
  edid[54] = 0x02;  // pixel clock
  edid[55] = 0x3a;
  edid[56] = 0x80;  // 1920 = 0x780
  edid[58] = 0x70;
  edid[59] = 0x38;  // 1080 = 0x438
  edid[61] = 0x40;
  return edid;
}

void putDescriptor(Bytes& edid, std::size_t offset, std::uint8_t tag, const std::string& text) {
  std::fill(edid.begin() + offset, edid.begin() + offset + 18, 0);
  edid[offset + 3] = tag;
  std::copy(text.begin(), text.end(), edid.begin() + offset + 5);
}

TEST(Edid, DescriptorTextEdges) {
  struct Case {
    const char* what;
    std::string text;  // the 13 text bytes, or fewer
    std::optional<std::string> name;
  };
  const std::vector<Case> cases = {
      {"line feed ends it", "DELL\nU2312HM", "DELL"},
      {"trailing spaces go, leading stay", "  P2419H \n   ", "  P2419H"},
      {"all 13 bytes", "ABCDEFGHIJKLM", "ABCDEFGHIJKLM"},
      {"NUL padding", std::string("ROG\0\0\0", 6), "ROG"},
      {"bytes outside ASCII", "LG\xb0TV\x01", "LG?TV?"},
      {"only spaces", "      \n", std::nullopt},
      {"empty", "\n", std::nullopt},
  };
  for (const Case& c : cases) {
    Bytes edid = baseBlock();
    putDescriptor(edid, 90, 0xfc, c.text);
    EXPECT_EQ(edidMonitorName(edid), c.name) << c.what;
  }

  Bytes edid = baseBlock();
  putDescriptor(edid, 72, 0xff, "SN123\n");
  putDescriptor(edid, 108, 0xfc, "LATE\n");
  EXPECT_EQ(edidSerialText(edid), "SN123");
  EXPECT_EQ(edidMonitorName(edid), "LATE");
  // A detailed timing whose fourth byte happens to be 0xFC is no descriptor.
  edid[57] = 0xfc;
  EXPECT_EQ(edidMonitorName(edid), "LATE");
  // Only the slots the bytes cover are read.
  EXPECT_EQ(edidMonitorName(Bytes(edid.begin(), edid.begin() + 126)), "LATE");
  EXPECT_EQ(edidMonitorName(Bytes(edid.begin(), edid.begin() + 125)), std::nullopt);
  EXPECT_EQ(edidSerialText(Bytes(edid.begin(), edid.begin() + 90)), "SN123");
  EXPECT_EQ(edidVendorId(Bytes(9, 0)), std::nullopt);
  EXPECT_EQ(edidProductId(Bytes(11, 0)), std::nullopt);
}

TEST(Edid, NativeSizeComesOnlyFromARealFirstTiming) {
  Bytes edid = baseBlock();
  EXPECT_EQ(edidNativeSize(edid), (Size{1920, 1080}));
  EXPECT_EQ(edidNativeSize(Bytes(edid.begin(), edid.begin() + 72)), (Size{1920, 1080}));
  EXPECT_EQ(edidNativeSize(Bytes(edid.begin(), edid.begin() + 71)), std::nullopt);
  // The high nibbles carry the upper bits; the low nibbles of 58 and 61
  // belong to the blanking and must not leak in.
  edid[58] = 0xff;
  edid[61] = 0x8f;
  EXPECT_EQ(edidNativeSize(edid), (Size{0x80 + 0xf00, 0x38 + 0x800}));
  Bytes descriptorFirst = baseBlock();
  putDescriptor(descriptorFirst, 54, 0xfc, "NAME\n");
  EXPECT_EQ(edidNativeSize(descriptorFirst), std::nullopt);
  Bytes zeroWide = baseBlock();
  zeroWide[56] = 0;
  zeroWide[58] = 0;
  EXPECT_EQ(edidNativeSize(zeroWide), std::nullopt);
}

Bytes blocks(int count) {
  Bytes edid;
  for (int i = 0; i < count; ++i) {
    Bytes block = i == 0 ? baseBlock() : Bytes(128, 0x11);
    unsigned sum = 0;
    for (int j = 0; j < 127; ++j) sum += block[j];
    block[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
    edid.insert(edid.end(), block.begin(), block.end());
  }
  return edid;
}

TEST(Edid, CheckRefusesDamageAndWarnsOfBadChecksums) {
  const Bytes good = blocks(3);
  Bytes badHeader = blocks(1);
  badHeader[7] = 0xff;
  Bytes badChecksums = blocks(3);
  badChecksums[130] ^= 0x01;
  badChecksums[0 + 20] ^= 0x80;
  struct Case {
    const char* what;
    Bytes edid;
    bool damaged;
    std::vector<int> bad;
  };
  const std::vector<Case> cases = {
      {"0 bytes", {}, true, {}},
      {"1 byte", Bytes(good.begin(), good.begin() + 1), true, {}},
      {"127 bytes", Bytes(good.begin(), good.begin() + 127), true, {}},
      {"128 bytes", Bytes(good.begin(), good.begin() + 128), false, {}},
      {"129 bytes", Bytes(good.begin(), good.begin() + 129), true, {}},
      {"256 bytes", Bytes(good.begin(), good.begin() + 256), false, {}},
      {"384 bytes", good, false, {}},
      {"256 blocks", blocks(256), false, {}},
      {"257 blocks", blocks(257), true, {}},
      {"bad header", badHeader, true, {}},
      {"header of zeros", Bytes(128, 0), true, {}},
      {"bad checksums", badChecksums, false, {0, 1}},
  };
  for (const Case& c : cases) {
    const EdidCheck check = checkEdid(c.edid);
    EXPECT_EQ(check.damaged, c.damaged) << c.what;
    EXPECT_EQ(check.badChecksumBlocks, c.bad) << c.what;
  }
}

}  // namespace
}  // namespace crispen::displays
