#include "displays/plist_xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "displays/base64.h"

namespace crispen::displays {
namespace {

using Kind = PlistValue::Kind;

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

std::string plist(const std::string& body) { return kHead + body + "\n</plist>\n"; }

std::vector<std::string> keys(const PlistValue& dict) {
  std::vector<std::string> names;
  for (const PlistEntry& entry : dict.entries) names.push_back(entry.key);
  return names;
}

TEST(PlistXml, ReadsEveryKindInDocumentOrder) {
  const auto root = parsePlistXml(plist(R"(<array>
  <dict>
    <key>zeta</key><string>  DELL &amp; U2312HM 内建 </string>
    <key>decimal</key><integer>4268</integer>
    <key>negative</key><integer>-42</integer>
    <key>hex</key><integer> 0x10AC </integer>
    <key>negativeHex</key><integer>-0x10</integer>
    <key>smallest</key><integer>-9223372036854775808</integer>
    <key>largest</key><integer>18446744073709551615</integer>
    <key>real</key><real>59.94</real>
    <key>exponent</key><real>-1.5e3</real>
    <key>infinite</key><real>-infinity</real>
    <key>yes</key><true/>
    <key>no</key><false/>
    <key>bytes</key><data>
      AP///////wAQ
      rHNA
    </data>
    <key>empty</key><data></data>
    <key>when</key><date>2024-03-01T10:00:00Z</date>
    <key>nested</key><dict><key>list</key><array><integer>1</integer><array/></array></dict>
    <key>nothing</key><dict/>
    <key>blank</key><string></string>
  </dict>
  <string>second</string>
</array>)"));
  ASSERT_TRUE(root);
  ASSERT_EQ(root->kind, Kind::array);
  ASSERT_EQ(root->items.size(), 2u);
  EXPECT_EQ(root->items[1].text, "second");
  const PlistValue& dict = root->items[0];
  EXPECT_EQ(keys(dict), (std::vector<std::string>{"zeta", "decimal", "negative", "hex",
                                                  "negativeHex", "smallest", "largest", "real",
                                                  "exponent", "infinite", "yes", "no", "bytes",
                                                  "empty", "when", "nested", "nothing", "blank"}));
  EXPECT_EQ(*dict.findString("zeta"), "  DELL & U2312HM 内建 ");
  EXPECT_EQ(dict.findInteger("decimal"), 4268);
  EXPECT_EQ(dict.findInteger("negative"), -42);
  EXPECT_EQ(dict.findInteger("hex"), 0x10ac);
  EXPECT_EQ(dict.findInteger("negativeHex"), -16);
  EXPECT_EQ(dict.findInteger("smallest"), std::numeric_limits<std::int64_t>::min());
  // Above INT64_MAX: kept, but not handed out as a signed number.
  EXPECT_EQ(dict.findInteger("largest"), std::nullopt);
  ASSERT_NE(dict.find("largest"), nullptr);
  EXPECT_TRUE(dict.find("largest")->unsignedInteger);
  EXPECT_EQ(static_cast<std::uint64_t>(dict.find("largest")->integer),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_DOUBLE_EQ(dict.find("real")->real, 59.94);
  EXPECT_DOUBLE_EQ(dict.find("exponent")->real, -1500.0);
  EXPECT_TRUE(std::isinf(dict.find("infinite")->real) && dict.find("infinite")->real < 0);
  EXPECT_EQ(dict.find("yes")->kind, Kind::boolean);
  EXPECT_TRUE(dict.find("yes")->boolean);
  EXPECT_FALSE(dict.find("no")->boolean);
  EXPECT_EQ(dict.find("bytes")->data,
            (std::vector<std::uint8_t>{0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x10, 0xac,
                                       0x73, 0x40}));
  EXPECT_EQ(dict.find("empty")->kind, Kind::data);
  EXPECT_TRUE(dict.find("empty")->data.empty());
  EXPECT_EQ(dict.find("when")->kind, Kind::date);
  EXPECT_EQ(dict.find("when")->text, "2024-03-01T10:00:00Z");
  const PlistValue* list = dict.findDict("nested")->findArray("list");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->items.size(), 2u);
  EXPECT_EQ(list->items[1].kind, Kind::array);
  EXPECT_EQ(dict.findDict("nothing")->entries.size(), 0u);
  EXPECT_EQ(*dict.findString("blank"), "");
  // Typed look-ups refuse the wrong kind instead of converting.
  EXPECT_EQ(dict.findString("decimal"), nullptr);
  EXPECT_EQ(dict.findInteger("zeta"), std::nullopt);
  EXPECT_EQ(dict.findDict("bytes"), nullptr);
}

std::string nestedArrays(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<array>";
  for (int i = 0; i < depth; ++i) text += "</array>";
  return text;
}

TEST(PlistXml, BrokenOrHostileTextGivesNone) {
  const std::string bomb =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE plist [\n"
      " <!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
      " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
      " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
      " <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
      "]>\n"
      "<plist version=\"1.0\"><string>&e;</string></plist>\n";
  const std::string external =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE plist [ <!ENTITY secret SYSTEM \"file:///etc/passwd\"> ]>\n"
      "<plist version=\"1.0\"><string>&secret;</string></plist>\n";
  const std::string complete =
      plist("<array><dict><key>a</key><integer>1</integer></dict></array>");
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"blank", " \n\t\n"},
      {"not XML", "+-o Root  <class IORegistryEntry, id 0x100000100>"},
      {"truncated", complete.substr(0, complete.size() / 2)},
      {"cut before the closing plist", complete.substr(0, complete.rfind("</plist>"))},
      {"junk after the root", complete + "<plist/>"},
      {"mismatched tags", plist("<array><dict></array></dict>")},
      {"no value", plist("")},
      {"entity expansion bomb", bomb},
      {"external entity", external},
      {"nested too deep", plist(nestedArrays(kPlistMaxDepth))},
  };
  for (const auto& [what, text] : cases) {
    EXPECT_EQ(parsePlistXml(text), std::nullopt) << what;
  }
  // The deepest nesting allowed still reads.
  EXPECT_TRUE(parsePlistXml(plist(nestedArrays(kPlistMaxDepth - 1))));
}

TEST(PlistXml, OddElementsAreSkippedWithoutLosingTheRest) {
  struct Case {
    const char* what;
    std::string dictBody;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"integer that is not one", "<key>a</key><integer>12ab</integer><key>b</key><true/>", {"b"}},
      {"integer beyond 64 bits", "<key>a</key><integer>18446744073709551616</integer>", {}},
      {"integer below 64 bits", "<key>a</key><integer>-9223372036854775809</integer>", {}},
      {"empty integer", "<key>a</key><integer></integer><key>b</key><true/>", {"b"}},
      {"real that is not one", "<key>a</key><real>1.5.2</real><key>b</key><true/>", {"b"}},
      {"bad base64", "<key>a</key><data>AP*/</data><key>b</key><true/>", {"b"}},
      {"text inside a boolean", "<key>a</key><true>yes</true><key>b</key><true/>", {"b"}},
      {"unknown element takes its key",
       "<key>a</key><set><integer>1</integer></set><key>b</key><true/>",
       {"b"}},
      {"key without a value", "<key>a</key><key>b</key><true/>", {"b"}},
      {"value without a key", "<integer>1</integer><key>b</key><true/>", {"b"}},
      {"element inside a string", "<key>a</key><string>x<b>y</b>z</string>", {"a"}},
  };
  for (const auto& c : cases) {
    const auto root = parsePlistXml(plist("<dict>" + c.dictBody + "</dict>"));
    ASSERT_TRUE(root) << c.what;
    EXPECT_EQ(keys(*root), c.keys) << c.what;
  }
  // Inside an array an unknown element or a stray key is simply not there.
  const auto array = parsePlistXml(
      plist("<array><foo/><key>k</key><integer>7</integer><integer>x</integer></array>"));
  ASSERT_TRUE(array);
  ASSERT_EQ(array->items.size(), 1u);
  EXPECT_EQ(array->items[0].integer, 7);
}

// ioreg writes a name as the display gave it, control characters
// included, although XML forbids them: every display must still be read,
// and the name as it was.
TEST(PlistXml, RawControlCharactersInANameKeepEveryValue) {
  const std::string name = std::string("Evil\x1b[2J\x01") + '\0' + "Display\x1f";
  const std::string text = plist("<array><dict><key>DisplayProductName</key><string>" + name +
                                 "</string><key>k\x02</key><integer>7</integer></dict>"
                                 "<dict><key>DisplayProductName</key><string>Plain</string></dict>"
                                 "</array>");
  const std::optional<PlistValue> v = parsePlistXml(text);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->items.size(), 2u);
  EXPECT_EQ(*v->items[0].findString("DisplayProductName"), name);
  EXPECT_EQ(v->items[0].findInteger("k\x02"), 7);
  EXPECT_EQ(*v->items[1].findString("DisplayProductName"), "Plain");
  // The carrier itself, written by anyone, reads as what it is.
  const std::string carrier = "\xF4\x8F\xBC\x81";
  EXPECT_EQ(parsePlistXml(plist("<string>" + carrier + "</string>"))->text, carrier);
}

TEST(PlistXml, RootWithoutWrapperAndExtraValuesInsideIt) {
  const auto bare = parsePlistXml("<dict><key>a</key><integer>1</integer></dict>");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->findInteger("a"), 1);
  const auto two = parsePlistXml(plist("<string>first</string><string>second</string>"));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->text, "first");
}

TEST(Base64, DecodesWithWhiteSpaceAndOptionalPaddingAndRefusesTheRest) {
  using B = std::vector<std::uint8_t>;
  const std::vector<std::pair<std::string, std::optional<B>>> cases = {
      {"", B{}},
      {"  \n", B{}},
      {"TWFu", B{'M', 'a', 'n'}},
      {"TWE=", B{'M', 'a'}},
      {"TQ==", B{'M'}},
      {"TWE", B{'M', 'a'}},
      {"TQ", B{'M'}},
      {"T W\tF\r\nu", B{'M', 'a', 'n'}},
      {"TQ= =\n", B{'M'}},
      {"+/8=", B{0xfb, 0xff}},
      {"T", std::nullopt},
      {"TWFuT", std::nullopt},
      {"TQ==TQ==", std::nullopt},
      {"TW-u", std::nullopt},
      {"TW_u", std::nullopt},
      {"TWFu\x80", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(base64Decode(text), expected) << "[" << text << "]";
  }
}

}  // namespace
}  // namespace crispen::displays
