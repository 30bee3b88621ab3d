#include "ioreg_listing.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <utility>

namespace macsim {
namespace {

struct Node {
  std::string name;
  std::string className;
  std::vector<std::pair<std::string, std::string>> properties;  // key, printed value
  std::vector<std::unique_ptr<Node>> children;

  Node* child(const std::string& n, const std::string& cls) {
    for (auto& c : children) {
      if (c->name == n) return c.get();
    }
    children.push_back(std::make_unique<Node>());
    children.back()->name = n;
    children.back()->className = cls;
    return children.back().get();
  }
};

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string data(const std::string& bytes) { return "<" + hex(bytes) + ">"; }

std::string hexNumber(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

unsigned byteAt(const std::string& s, std::size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u;
}

// The product name descriptor of the base block, as printable ASCII.
std::string productName(const std::string& edid) {
  for (std::size_t at : {54u, 72u, 90u, 108u}) {
    if (at + 18 > edid.size()) break;
    if (byteAt(edid, at) == 0 && byteAt(edid, at + 1) == 0 && byteAt(edid, at + 3) == 0xfc) {
      std::string name;
      for (std::size_t i = at + 5; i < at + 18; ++i) {
        const unsigned c = byteAt(edid, i);
        if (c == 0x0a) break;
        name += (c >= 0x20 && c < 0x7f && c != '"') ? static_cast<char>(c) : '?';
      }
      while (!name.empty() && name.back() == ' ') name.pop_back();
      return name;
    }
  }
  return {};
}

struct Chain {
  std::vector<std::pair<std::string, std::string>> objects;  // name, class
  std::string gpuModel;
};

// The objects between the platform's PCI root (AppleACPIPCI, at depth 4) and
// the display object at `depth`, for display number `index`.
Chain gpuChain(int depth, int index) {
  const std::string fb = std::to_string(index);
  Chain c;
  const int wanted = depth - 5;
  if (depth <= 8) {
    c.gpuModel = "Intel UHD Graphics 630";
    c.objects = {{"IGPU@2", "IOPCIDevice"},
                 {"AppleIntelFramebuffer@" + fb, "AppleIntelFramebuffer"},
                 {"display0", "IODisplayConnect"}};
  } else {
    c.gpuModel = "AMD Radeon Pro 580";
    c.objects = {{"PEG0@1", "IOPCIDevice"},
                 {"IOPP", "IOPCI2PCIBridge"},
                 {"GFX0@0", "IOPCIDevice"},
                 {"ATY,Orinoco@" + fb, "AtiFbStub"},
                 {"AMDFramebufferVIB", "AMDFramebufferVIB"},
                 {"display0", "IODisplayConnect"}};
  }
  // Deeper trees have more bridges in front of the GPU; in shallower ones
  // the framebuffer sits nearer the PCI root.
  for (int i = static_cast<int>(c.objects.size()); i < wanted; ++i) {
    c.objects.insert(c.objects.begin() + 1, {"BR" + std::to_string(i) + "@0", "IOPCI2PCIBridge"});
  }
  while (static_cast<int>(c.objects.size()) > std::max(wanted, 0))
    c.objects.erase(c.objects.begin());
  return c;
}

std::string clipped(const std::string& listing, int width) {
  if (width <= 0) return listing;
  std::string out;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    if (static_cast<int>(line.size()) > width) line.resize(static_cast<std::size_t>(width));
    out += line + "\n";
  }
  return out;
}

class Printer {
 public:
  explicit Printer(bool properties) : properties_(properties) {}

  std::string print(const Node& root) {
    line("", root, true);
    return out_;
  }

 private:
  void line(const std::string& prefix, const Node& n, bool last) {
    char tail[96];
    ++id_;
    if (id_ == 1) {
      std::snprintf(tail, sizeof tail, "  <class %s, id 0x%llx, retain %d>", n.className.c_str(),
                    0x100000100ULL, 31);
    } else {
      std::snprintf(
          tail, sizeof tail,
          "  <class %s, id 0x%llx, registered, matched, active, busy 0 (0 ms), retain %d>",
          n.className.c_str(), 0x100000100ULL + 0x10ULL * id_ + 0x5,
          static_cast<int>(6 + (id_ * 7) % 17));
    }
    out_ += prefix + "+-o " + n.name + tail + "\n";
    const std::string below = prefix + (last ? "  " : "| ");
    if (properties_) {
      const std::string bar = below + (n.children.empty() ? "  " : "| ");
      out_ += bar + "{\n";
      for (const auto& [key, value] : n.properties)
        out_ += bar + "  " + quoted(key) + " = " + value + "\n";
      out_ += bar + "}\n";
      out_ += bar + "\n";
    }
    for (std::size_t i = 0; i < n.children.size(); ++i) {
      line(below, *n.children[i], i + 1 == n.children.size());
    }
  }

  bool properties_;
  std::string out_;
  int id_ = 0;
};

}  // namespace

EdidIds edidIds(const std::string& edid) {
  return {byteAt(edid, 8) * 256 + byteAt(edid, 9), byteAt(edid, 10) + byteAt(edid, 11) * 256};
}

std::string ioregListing(const std::vector<RegistryDisplay>& displays, bool properties,
                         const std::string& model) {
  Node root;
  root.name = "Root";
  root.className = "IORegistryEntry";
  root.properties = {
      {"IOKitBuildVersion", quoted("Darwin Kernel Version 18.7.0: Tue Aug 20 16:57:14 PDT 2019; "
                                   "root:xnu-4903.271.2~2/RELEASE_X86_64")},
      {"IOMaximumMappedIOByteCount", "17179869184"}};

  Node* platform = root.child(model, "IOPlatformExpertDevice");
  platform->properties = {{"compatible", "<" + quoted(model) + ">"},
                          {"IOBusyInterest", quoted("IOCommand is not serializable")},
                          {"model", "<" + quoted(model) + ">"}};
  Node* acpi = platform->child("AppleACPIPlatformExpert", "AppleACPIPlatformExpert");
  acpi->properties = {{"IOClass", quoted("AppleACPIPlatformExpert")},
                      {"CFBundleIdentifier", quoted("com.apple.driver.AppleACPIPlatform")}};
  Node* pci0 = acpi->child("PCI0@0", "IOACPIPlatformDevice");
  pci0->properties = {{"IOName", quoted("PNP0A08")}, {"name", "<\"PNP0A08\">"}};
  Node* pcie = pci0->child("AppleACPIPCI", "AppleACPIPCI");
  pcie->properties = {{"IOClass", quoted("AppleACPIPCI")}, {"IOPCIConfigured", "Yes"}};
  // A device before the GPUs, so that their prefixes carry bars.
  Node* xhc = pcie->child("XHC1@14", "IOPCIDevice");
  xhc->properties = {{"IOName", quoted("pci8086,a36d")},
                     {"vendor-id", "<86800000>"},
                     {"device-id", "<6da30000>"},
                     {"name", "<\"XHC1\">"}};

  for (std::size_t i = 0; i < displays.size(); ++i) {
    const RegistryDisplay& d = displays[i];
    const Chain chain = gpuChain(d.depth, static_cast<int>(i));
    Node* at = pcie;
    // Shallow depths hang the display higher up the tree.
    std::vector<Node*> spine{&root, platform, acpi, pci0, pcie};
    if (d.depth <= 5) at = spine[static_cast<std::size_t>(std::max(d.depth, 1) - 1)];
    std::string ioPath = "IOService:/AppleACPIPlatformExpert/PCI0@0/AppleACPIPCI";
    for (const auto& [name, cls] : chain.objects) {
      Node* next = at->child(name, cls);
      if (next->properties.empty()) {
        if (cls == "IOPCIDevice") {
          next->properties = {{"IOName", quoted("display")},
                              {"model", "<" + quoted(chain.gpuModel) + ">"},
                              {"vendor-id", d.depth <= 8 ? "<86800000>" : "<02100000>"},
                              {"name", "<" + quoted(name.substr(0, name.find('@'))) + ">"}};
        } else if (cls == "IODisplayConnect") {
          next->properties = {{"IOClass", quoted("IODisplayConnect")},
                              {"connect-flags", "<00000000>"}};
        } else {
          next->properties = {{"IOClass", quoted(cls)},
                              {"IOProbeScore", std::to_string(20000 + 100 * (i + 1))}};
        }
      }
      ioPath += "/" + name;
      at = next;
    }
    const EdidIds ids = edidIds(d.edid);
    Node* display = at->child("AppleDisplay", "AppleDisplay");
    const unsigned serial = byteAt(d.edid, 12) | byteAt(d.edid, 13) << 8 |
                            byteAt(d.edid, 14) << 16 | byteAt(d.edid, 15) << 24;
    const std::string name = productName(d.edid);
    display->properties = {
        {"IOClass", quoted("AppleDisplay")},
        {"CFBundleIdentifier", quoted("com.apple.iokit.IOGraphicsFamily")},
        {"IOProviderClass", quoted("IODisplayConnect")},
        {"DisplayProductID", std::to_string(ids.product)},
        {"IODisplayEDID", data(d.edid)},
        {"DisplaySerialNumber", std::to_string(serial)},
        {"AppleDisplayType", "10"},
        {"DisplayVendorID", std::to_string(ids.vendor)},
        {"IODisplayPrefsKey",
         quoted(ioPath + "/AppleDisplay-" + hexNumber(ids.vendor) + "-" + hexNumber(ids.product))},
        {"DisplayYearManufacture", std::to_string(1990 + byteAt(d.edid, 17))},
        {"DisplayWeekManufacture", std::to_string(byteAt(d.edid, 16))},
        {"IOMatchCategory", quoted("IODefaultMatchCategory")},
    };
    if (!name.empty()) {
      display->properties.push_back({"DisplayProductName", "{\"en_US\"=" + quoted(name) + "}"});
    }
  }

  // A last child of the PCI root and of the registry root, as on a real Mac.
  Node* sata = pcie->child("SATA@17", "IOPCIDevice");
  sata->properties = {{"IOName", quoted("pci8086,a352")}, {"name", "<\"SATA\">"}};
  Node* resources = root.child("IOResources", "IOResources");
  resources->properties = {{"IOKit", quoted("IOService")}, {"IOResourceMatched", "Yes"}};

  return Printer(properties).print(root);
}

ToolRun runIoreg(const std::vector<std::string>& args, const Host& host, int terminalWidth) {
  bool properties = false;
  int width = terminalWidth;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') {
      return {1, "", "usage: ioreg [-l] [-w width]\n"};
    }
    for (std::size_t k = 1; k < a.size(); ++k) {
      if (a[k] == 'l') {
        properties = true;
      } else if (a[k] == 'w') {
        std::string number = a.substr(k + 1);
        if (number.empty() && i + 1 < args.size()) number = args[++i];
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
          return {1, "", "ioreg: -w needs a width\nusage: ioreg [-l] [-w width]\n"};
        }
        width = std::stoi(number);
        break;
      } else {
        return {
            1, "",
            std::string("ioreg: illegal option -- ") + a[k] + "\nusage: ioreg [-l] [-w width]\n"};
      }
    }
  }
  std::vector<RegistryDisplay> displays;
  for (const Display& d : host.displays) {
    const auto edid = readFile(d.edidPath);
    if (!edid) return {1, "", "ioreg: cannot read the EDID " + d.edidPath + "\n"};
    displays.push_back({*edid, d.depth});
  }
  return {0, clipped(ioregListing(displays, properties), width), ""};
}

ToolRun runCsrutil(const std::vector<std::string>& args, const Host& host) {
  if (args.size() != 1 || args[0] != "status") {
    return {64, "",
            "usage: csrutil <command>\n"
            "Modify the System Integrity Protection configuration. All configuration changes "
            "apply to the entire machine.\n"
            "Available commands:\n\n"
            "    status\n"
            "        Display the current configuration.\n"};
  }
  switch (host.sip) {
    case Sip::enabled:
      return {0, "System Integrity Protection status: enabled.\n", ""};
    case Sip::disabled:
      return {0, "System Integrity Protection status: disabled.\n", ""};
    case Sip::custom:
      return {0,
              "System Integrity Protection status: unknown (Custom Configuration).\n\n"
              "Configuration:\n"
              "\tApple Internal: disabled\n"
              "\tKext Signing: disabled\n"
              "\tFilesystem Protections: disabled\n"
              "\tDebugging Restrictions: enabled\n"
              "\tDTrace Restrictions: enabled\n"
              "\tNVRAM Protections: enabled\n"
              "\tBaseSystem Verification: enabled\n\n"
              "This is an unsupported configuration, likely to break in the future and leave "
              "your machine in an unknown state.\n",
              ""};
  }
  return {1, "", ""};
}

}  // namespace macsim
