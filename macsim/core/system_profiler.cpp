#include "system_profiler.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "edid.h"

namespace macsim {
namespace {

struct SizeClass {
  PixelSize size;
  const char* text;  // after the size in the text layout
  const char* key;   // spdisplays_pixelresolution
};

constexpr SizeClass kClasses[] = {
    {{3840, 2160}, "(2160p/4K UHD 1 - Ultra High Definition)", "spdisplays_2160p"},
    {{2560, 1440}, "(QHD/WQHD - Wide Quad High Definition)", "spdisplays_qhd"},
    {{3440, 1440}, "(UWQHD - Ultra-Wide Quad HD)", "spdisplays_uwqhd"},
    {{2560, 1080}, "(UW-UXGA - Ultra Wide - Ultra Extended Graphics Array)", "spdisplays_uwuxga"},
    {{1920, 1200}, "(WUXGA - Widescreen Ultra eXtended Graphics Array)", "spdisplays_wuxga"},
    {{1920, 1080}, "(1080p FHD - Full High Definition)", "spdisplays_1080p"},
    {{1680, 1050},
     "(WSXGA+ - Widescreen Super eXtended Graphics Array Plus)",
     "spdisplays_wsxgaplus"},
    {{1280, 1024}, "(SXGA - Super eXtended Graphics Array)", "spdisplays_sxga"},
    {{1280, 720}, "(720p HD - High Definition)", "spdisplays_720p"},
};

std::string pair(PixelSize s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

std::string looksLike(const DisplayModes& m) {
  char hz[32];
  std::snprintf(hz, sizeof hz, " @ %u.00Hz", m.refresh);
  return pair(m.current.looksLike) + hz;
}

const SizeClass* classOf(PixelSize s) {
  for (const SizeClass& c : kClasses) {
    if (c.size == s) return &c;
  }
  return nullptr;
}

std::string resolutionText(const Display& d, PixelSize backing) {
  if (d.builtin) return pair(backing) + " Retina";
  const SizeClass* c = classOf(backing);
  return c ? pair(backing) + " " + c->text : pair(backing);
}

std::string pixelResolutionKey(const Display& d, PixelSize backing) {
  if (d.builtin) {
    return "spdisplays_" + std::to_string(backing.width) + "x" + std::to_string(backing.height) +
           "Retina";
  }
  const SizeClass* c = classOf(backing);
  return c ? c->key : pair(backing);
}

std::string hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

struct Gpu {
  std::string itemName;  // the JSON _name
  std::string model;
  std::vector<std::size_t> displays;
};

// Apple Silicon: one GPU, the chip's. Intel: the integrated GPU drives the
// displays behind it (depth 8 or less), a discrete AMD GPU the others.
std::vector<Gpu> gpus(const Host& host) {
  if (host.architecture == Architecture::appleSilicon) {
    Gpu g{host.cpuBrandName(), host.cpuBrandName(), {}};
    for (std::size_t i = 0; i < host.displays.size(); ++i) g.displays.push_back(i);
    return {g};
  }
  Gpu intel{"kHW_IntelUHDGraphics630Item", "Intel UHD Graphics 630", {}};
  Gpu amd{"kHW_AMDRadeonPro580Item", "AMD Radeon Pro 580", {}};
  for (std::size_t i = 0; i < host.displays.size(); ++i) {
    (host.displays[i].depth <= 8 ? intel : amd).displays.push_back(i);
  }
  std::vector<Gpu> out;
  if (!amd.displays.empty()) out.push_back(amd);
  if (!intel.displays.empty() || out.empty()) out.push_back(intel);
  return out;
}

unsigned gpuCores(const std::string& chip) {
  static const std::map<std::string, unsigned> cores = {
      {"Apple M1", 8},      {"Apple M1 Pro", 16}, {"Apple M1 Max", 32}, {"Apple M2", 10},
      {"Apple M2 Pro", 19}, {"Apple M2 Max", 38}, {"Apple M3", 10},     {"Apple M4", 10}};
  const auto it = cores.find(chip);
  return it == cores.end() ? 10 : it->second;
}

// GPU facts in the text layout's order.
std::vector<std::pair<std::string, std::string>> gpuLines(const Host& host, const Gpu& g) {
  if (host.architecture == Architecture::appleSilicon) {
    return {
        {"Chipset Model", g.model},   {"Type", "GPU"},
        {"Bus", "Built-In"},          {"Total Number of Cores", std::to_string(gpuCores(g.model))},
        {"Vendor", "Apple (0x106b)"}, {"Metal Support", "Metal 3"}};
  }
  const bool amd = g.model.rfind("AMD", 0) == 0;
  if (amd) {
    return {{"Chipset Model", g.model}, {"Type", "GPU"},          {"Bus", "PCIe"},
            {"PCIe Lane Width", "x16"}, {"VRAM (Total)", "8 GB"}, {"Vendor", "AMD (0x1002)"},
            {"Device ID", "0x67df"},    {"Revision ID", "0x00c0"}};
  }
  return {{"Chipset Model", g.model},         {"Type", "GPU"},     {"Bus", "Built-In"},
          {"VRAM (Dynamic, Max)", "1536 MB"}, {"Vendor", "Intel"}, {"Device ID", "0x3e9b"},
          {"Revision ID", "0x0000"}};
}

std::string text(const Host& host, const std::vector<DisplayModes>& modes) {
  std::ostringstream out;
  out << "Graphics/Displays:\n\n";
  for (const Gpu& g : gpus(host)) {
    out << "    " << g.model << ":\n\n";
    for (const auto& [k, v] : gpuLines(host, g)) out << "      " << k << ": " << v << "\n";
    if (!g.displays.empty()) out << "      Displays:\n";
    for (std::size_t i : g.displays) {
      const Display& d = host.displays[i];
      const DisplayModes& m = modes[i];
      const auto line = [&](const char* k, const std::string& v) {
        out << "          " << k << ": " << v << "\n";
      };
      out << "        " << displayName(d) << ":\n";
      if (d.builtin) line("Display Type", "Built-in Liquid Retina XDR Display");
      line("Resolution", resolutionText(d, m.current.backing));
      line("UI Looks like", looksLike(m));
      if (i == 0) line("Main Display", "Yes");
      line("Mirror", "Off");
      line("Online", "Yes");
      if (d.builtin) {
        line("Automatically Adjust Brightness", "Yes");
        line("Connection Type", "Internal");
      } else {
        line("Rotation", "Supported");
      }
    }
    out << "\n";
  }
  return out.str();
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// An object of text values (keys sorted, as the real tool writes them) at
// `indent` spaces, with `nested` inserted at its sorted place.
void object(std::ostringstream& out, int indent, const std::map<std::string, std::string>& values,
            const std::string& nestedKey = "", const std::string& nested = "") {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  out << pad << "{\n";
  std::map<std::string, std::string> all;
  for (const auto& [k, v] : values) all[k] = quoted(v);
  if (!nestedKey.empty()) all[nestedKey] = nested;
  std::size_t n = 0;
  for (const auto& [k, v] : all) {
    out << pad << "  " << quoted(k) << " : " << v << (++n < all.size() ? ",\n" : "\n");
  }
  out << pad << "}";
}

std::string json(const Host& host, const std::vector<DisplayModes>& modes) {
  std::ostringstream out;
  out << "{\n  \"SPDisplaysDataType\" : [\n";
  const std::vector<Gpu> list = gpus(host);
  for (std::size_t gi = 0; gi < list.size(); ++gi) {
    const Gpu& g = list[gi];
    std::ostringstream displays;
    displays << "[\n";
    for (std::size_t n = 0; n < g.displays.size(); ++n) {
      const std::size_t i = g.displays[n];
      const Display& d = host.displays[i];
      const DisplayModes& m = modes[i];
      const std::string edid = d.edidPath.empty() ? "" : readFile(d.edidPath).value_or("");
      std::map<std::string, std::string> v = {
          {"_name", displayName(d)},
          {"_spdisplays_display-product-id", hex(overrideProduct(d))},
          {"_spdisplays_display-vendor-id", hex(overrideVendor(d))},
          {"_spdisplays_display-serial-number", hex(d.serial.value_or(edidSerial(edid)))},
          {"_spdisplays_display-week", std::to_string(edidByte(edid, 16))},
          {"_spdisplays_display-year",
           std::to_string(edid.empty() ? 0 : 1990 + edidByte(edid, 17))},
          {"_spdisplays_displayID", std::to_string(i + 1)},
          {"_spdisplays_pixels", pair(m.current.backing)},
          {"_spdisplays_resolution", looksLike(m)},
          {"spdisplays_mirror", "spdisplays_off"},
          {"spdisplays_online", "spdisplays_yes"},
          {"spdisplays_pixelresolution", pixelResolutionKey(d, m.current.backing)},
          {"spdisplays_resolution", looksLike(m)}};
      if (i == 0) v["spdisplays_main"] = "spdisplays_yes";
      if (d.builtin) {
        v["spdisplays_ambient_brightness"] = "spdisplays_yes";
        v["spdisplays_connection_type"] = "spdisplays_internal";
        v["spdisplays_display_type"] = "spdisplays_built-in-liquid-retina-xdr";
      } else {
        v["spdisplays_rotation"] = "spdisplays_supported";
      }
      object(displays, 8, v);
      displays << (n + 1 < g.displays.size() ? ",\n" : "\n");
    }
    displays << "      ]";
    std::map<std::string, std::string> gv;
    if (host.architecture == Architecture::appleSilicon) {
      gv = {{"_name", g.itemName},
            {"spdisplays_mtlgpufamilysupport", "spdisplays_metal3"},
            {"spdisplays_vendor", "sppci_vendor_Apple"},
            {"sppci_bus", "spdisplays_builtin"},
            {"sppci_cores", std::to_string(gpuCores(g.model))},
            {"sppci_device_type", "spdisplays_gpu"},
            {"sppci_model", g.model}};
    } else {
      const bool amd = g.model.rfind("AMD", 0) == 0;
      gv = {{"_name", g.itemName},
            {"spdisplays_vendor", amd ? "sppci_vendor_amd" : "sppci_vendor_intel"},
            {"sppci_bus", amd ? "spdisplays_pcie_device" : "spdisplays_builtin"},
            {"sppci_device_type", "spdisplays_gpu"},
            {"sppci_model", g.model}};
    }
    object(out, 4, gv, g.displays.empty() ? "" : "spdisplays_ndrvs", displays.str());
    out << (gi + 1 < list.size() ? ",\n" : "\n");
  }
  out << "  ]\n}\n";
  return out.str();
}

}  // namespace

ToolRun runSystemProfiler(const std::vector<std::string>& args, const Host& host,
                          const std::vector<DisplayModes>& modes) {
  bool asJson = false;
  bool displays = true;  // no data type named: every one
  bool named = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-json" && host.majorVersion() >= 11) {
      asJson = true;
    } else if (a == "-json" && host.productVersion.rfind("10.15", 0) == 0) {
      asJson = true;
    } else if (a == "-detailLevel" && i + 1 < args.size()) {
      ++i;
    } else if (!a.empty() && a[0] == '-' && a != "-json") {
      return {1, "", "system_profiler: unknown option " + a + "\n"};
    } else if (a != "-json") {
      if (!named) displays = false;
      named = true;
      displays = displays || a == "SPDisplaysDataType";
    }
  }
  if (modes.size() != host.displays.size()) {
    return {1, "", "system_profiler: the window server's modes do not match the host\n"};
  }
  if (!displays) return {0, asJson ? "{\n\n}\n" : "", ""};
  return {0, asJson ? json(host, modes) : text(host, modes), ""};
}

}  // namespace macsim
