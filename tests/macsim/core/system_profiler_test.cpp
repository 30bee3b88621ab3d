// macsim's system_profiler SPDisplaysDataType: the real tool's text and JSON
// layouts, what each shows of the window server's modes, the options.
#include "system_profiler.h"

#include <gtest/gtest.h>

#include "macsim_test_util.h"
#include "window_server.h"

namespace crispen::testkit {
namespace {

macsim::Host shipped(const std::string& name) {
  std::string error;
  const auto h = macsim::loadHost(std::string(MACSIM_HOSTS) + "/" + name + ".host", &error);
  EXPECT_TRUE(h) << error;
  return h ? *h : macsim::Host{};
}

// The modes of a fresh start: no override anywhere.
std::vector<macsim::DisplayModes> fresh(const macsim::Host& h) {
  return macsim::bootWindowServer(h, [](const std::string&) { return std::nullopt; });
}

TEST(SystemProfiler, TextLayoutOfABuiltInPanelAndAnExternalDisplayInHidpi) {
  const macsim::Host h = shipped("sonoma");
  auto modes = fresh(h);
  // The Samsung 4K as if it ran the HiDPI mode that looks like 1920x1080.
  modes[1].current = {{1920, 1080}, {3840, 2160}};
  modes[1].refresh = 60;
  const macsim::ToolRun r = macsim::runSystemProfiler({"SPDisplaysDataType"}, h, modes);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out.rfind("Graphics/Displays:\n\n    Apple M2 Pro:\n\n      Chipset Model: Apple M2 Pro\n"
                  "      Type: GPU\n      Bus: Built-In\n      Total Number of Cores: 19\n"
                  "      Vendor: Apple (0x106b)\n      Metal Support: Metal 3\n"
                  "      Displays:\n        Color LCD:\n"
                  "          Display Type: Built-in Liquid Retina XDR Display\n"
                  "          Resolution: 3024 x 1964 Retina\n"
                  "          UI Looks like: 3024 x 1964 @ 120.00Hz\n"
                  "          Main Display: Yes\n          Mirror: Off\n          Online: Yes\n"
                  "          Automatically Adjust Brightness: Yes\n"
                  "          Connection Type: Internal\n        Odyssey G8:\n"
                  "          Resolution: 3840 x 2160 (2160p/4K UHD 1 - Ultra High "
                  "Definition)\n          UI Looks like: 1920 x 1080 @ 60.00Hz\n"
                  "          Mirror: Off\n          Online: Yes\n"
                  "          Rotation: Supported\n",
                  0),
      0u)
      << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
}

TEST(SystemProfiler, JsonLayoutKeysSortedUnderTheGpuItem) {
  macsim::Host h = shipped("sequoia-m1");
  const macsim::ToolRun r = macsim::runSystemProfiler({"SPDisplaysDataType", "-json"}, h, fresh(h));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n"
            "  \"SPDisplaysDataType\" : [\n"
            "    {\n"
            "      \"_name\" : \"Apple M1\",\n"
            "      \"spdisplays_mtlgpufamilysupport\" : \"spdisplays_metal3\",\n"
            "      \"spdisplays_ndrvs\" : [\n"
            "        {\n"
            "          \"_name\" : \"LG UltraFine\",\n"
            "          \"_spdisplays_display-product-id\" : \"5b10\",\n"
            "          \"_spdisplays_display-serial-number\" : \"78785\",\n"
            "          \"_spdisplays_display-vendor-id\" : \"1e6d\",\n"
            "          \"_spdisplays_display-week\" : \"5\",\n"
            "          \"_spdisplays_display-year\" : \"2017\",\n"
            "          \"_spdisplays_displayID\" : \"1\",\n"
            "          \"_spdisplays_pixels\" : \"3840 x 2160\",\n"
            "          \"_spdisplays_resolution\" : \"3840 x 2160 @ 60.00Hz\",\n"
            "          \"spdisplays_main\" : \"spdisplays_yes\",\n"
            "          \"spdisplays_mirror\" : \"spdisplays_off\",\n"
            "          \"spdisplays_online\" : \"spdisplays_yes\",\n"
            "          \"spdisplays_pixelresolution\" : \"spdisplays_2160p\",\n"
            "          \"spdisplays_resolution\" : \"3840 x 2160 @ 60.00Hz\",\n"
            "          \"spdisplays_rotation\" : \"spdisplays_supported\"\n"
            "        }\n"
            "      ],\n"
            "      \"spdisplays_vendor\" : \"sppci_vendor_Apple\",\n"
            "      \"sppci_bus\" : \"spdisplays_builtin\",\n"
            "      \"sppci_cores\" : \"8\",\n"
            "      \"sppci_device_type\" : \"spdisplays_gpu\",\n"
            "      \"sppci_model\" : \"Apple M1\"\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

TEST(SystemProfiler, IntelGpusOptionsAndSystemsWithoutJson) {
  const macsim::Host catalina = shipped("catalina");
  const auto json =
      macsim::runSystemProfiler({"-json", "SPDisplaysDataType"}, catalina, fresh(catalina));
  EXPECT_NE(json.out.find("\"_name\" : \"kHW_AMDRadeonPro580Item\""), std::string::npos);
  EXPECT_NE(json.out.find("\"_spdisplays_display-vendor-id\" : \"9d1\""), std::string::npos);
  const macsim::Host mojave = shipped("two-displays");
  const auto text =
      macsim::runSystemProfiler({"SPDisplaysDataType", "-json"}, mojave, fresh(mojave));
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out.rfind("Graphics/Displays:\n\n    Intel UHD Graphics 630:\n", 0), 0u)
      << text.out;
  EXPECT_EQ(linesWith(text.out, "UI Looks like: ").size(), 2u);
  EXPECT_EQ(linesWith(text.out, "Main Display: Yes").size(), 1u);
  EXPECT_EQ(macsim::runSystemProfiler({"SPUSBDataType"}, mojave, fresh(mojave)).out, "");
  const auto bad = macsim::runSystemProfiler({"-x"}, mojave, fresh(mojave));
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "system_profiler: unknown option -x\n");
}

}  // namespace
}  // namespace crispen::testkit
