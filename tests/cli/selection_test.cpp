// Which displays a --display argument names.
#include "cli/selection.h"

#include <gtest/gtest.h>

namespace crispen::cli {
namespace {

displays::Display display(const char* name, std::uint32_t vendor, std::uint32_t product) {
  displays::Display d;
  d.name = name;
  d.vendorId = vendor;
  d.productId = product;
  return d;
}

TEST(Selection, ByIndexHexIdsOrNamePart) {
  const std::vector<displays::Display> list{
      display("DELL U2312HM", 0x10ac, 0x4073), display("DELL U2312HM", 0x10ac, 0x4073),
      display("LG HDR 4K", 0x1e6d, 0x5b10), display("Color LCD 2", 0x610, 0xa050)};
  using V = std::vector<std::size_t>;
  const struct {
    const char* selector;
    V matches;
  } cases[] = {
      {"1", V{0}},          {"4", V{3}},          {"0", V{}},
      {"5", V{}},           {"00003", V{2}},      {"99999999999999999999", V{}},
      {"2", V{1}},  // an index, although "Color LCD 2" holds a 2
      {"1e6d:5b10", V{2}},  {"1E6D:05B10", V{2}}, {"10ac:4073", V{0, 1}},  // two units of one model
      {"10ac:4074", V{}},   {"10000:1", V{}},  // not a 16-bit ID, nor any name's part
      {"lg hdr", V{2}},     {"dell", V{0, 1}},    {"LCD 2", V{3}},
      {"d", V{0, 1, 2, 3}}, {"Odyssey", V{}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchingDisplays(list, c.selector), c.matches) << c.selector;
}

}  // namespace
}  // namespace crispen::cli
