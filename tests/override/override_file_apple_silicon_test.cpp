#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "override/override_file.h"

namespace crispen::override {
namespace {

const std::string kElement1920 =
    "         <data>\n         AAAHgAAABDgAAAABACAAAA==\n         </data>\n";
const std::string kElement2560 =
    "         <data>\n         AAAKAAAABaAAAAABACAAAA==\n         </data>\n";

// The file as the system's own overrides are laid out, with the pixel
// dimensions' base64 filled in.
std::string expectedFile(const std::string& product, const std::string& vendor,
                         const std::string& dimensions, const std::string& elements) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n"
         "<dict>\n"
         "     <key>DisplayProductID</key>\n"
         "     <integer>" +
         product +
         "</integer>\n"
         "     <key>DisplayVendorID</key>\n"
         "     <integer>" +
         vendor +
         "</integer>\n"
         "     <key>DisplayPixelDimensions</key>\n"
         "     <data>\n" +
         dimensions +
         "\n"
         "     </data>\n"
         "     <key>scale-resolutions</key>\n"
         "     <array>\n" +
         elements +
         "     </array>\n"
         "</dict>\n"
         "</plist>\n";
}

struct Native {
  std::uint32_t width, height;
  std::string base64;  // of the eight big-endian bytes
};

const std::vector<Native> kNatives = {
    {3840, 2160, "AAAPAAAACHA="},
    {2560, 1440, "AAAKAAAABaA="},
    {3440, 1440, "AAANcAAABaA="},
    {0xFFFFFFFFu, 1, "/////wAAAAE="},
};

TEST(AppleSiliconFile, IsByteForByteTheIntelLayoutWithPixelDimensionsInPlaceOfTheEdid) {
  const std::vector<std::string> elements = {kElement1920, kElement2560};
  for (const Native& n : kNatives) {
    EXPECT_EQ(pixelDimensionsBase64(n.width, n.height), n.base64) << n.width << "x" << n.height;
    EXPECT_EQ(appleSiliconFileText("10240", "7252", n.width, n.height, elements),
              expectedFile("10240", "7252", n.base64, kElement1920 + kElement2560))
        << n.width << "x" << n.height;
  }
  EXPECT_EQ(appleSiliconFileText("1", "2", 3840, 2160, {}),
            expectedFile("1", "2", "AAAPAAAACHA=", ""));
}

std::uint32_t bigEndianAt(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         b[3];
}

TEST(AppleSiliconFile, ParsesBackAsThePropertyListTheSystemReads) {
  for (const Native& n : kNatives) {
    const std::string text =
        appleSiliconFileText("10240", "7252", n.width, n.height, {kElement1920, kElement2560});
    plist_t root = nullptr;
    plist_from_xml(text.data(), static_cast<std::uint32_t>(text.size()), &root);
    ASSERT_NE(root, nullptr) << n.width << "x" << n.height;
    ASSERT_EQ(plist_get_node_type(root), PLIST_DICT);
    EXPECT_EQ(plist_dict_get_size(root), 4u);
    EXPECT_EQ(plist_dict_get_item(root, "IODisplayEDID"), nullptr);

    std::uint64_t id = 0;
    plist_get_uint_val(plist_dict_get_item(root, "DisplayProductID"), &id);
    EXPECT_EQ(id, 10240u);
    plist_get_uint_val(plist_dict_get_item(root, "DisplayVendorID"), &id);
    EXPECT_EQ(id, 7252u);

    plist_t dims = plist_dict_get_item(root, "DisplayPixelDimensions");
    ASSERT_EQ(plist_get_node_type(dims), PLIST_DATA);
    char* bytes = nullptr;
    std::uint64_t size = 0;
    plist_get_data_val(dims, &bytes, &size);
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(bigEndianAt(bytes), n.width);
    EXPECT_EQ(bigEndianAt(bytes + 4), n.height);
    std::free(bytes);

    plist_t modes = plist_dict_get_item(root, "scale-resolutions");
    ASSERT_EQ(plist_get_node_type(modes), PLIST_ARRAY);
    ASSERT_EQ(plist_array_get_size(modes), 2u);
    plist_get_data_val(plist_array_get_item(modes, 1), &bytes, &size);
    ASSERT_EQ(size, 16u);
    EXPECT_EQ(bigEndianAt(bytes), 2560u);
    EXPECT_EQ(bigEndianAt(bytes + 4), 1440u);
    std::free(bytes);
    plist_free(root);
  }
}

}  // namespace
}  // namespace crispen::override
