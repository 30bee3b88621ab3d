#include "support/core_support.h"

#include <plist/plist.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>  // mkdtemp on macOS; stdlib.h on glibc

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "displays/base64.h"
#include "displays/discovery.h"
#include "plist_walk.h"
#include "service/snapshot.h"
#include "texts/source_scan.h"

namespace crispen::exec {

void PrintTo(const ShellResult& result, std::ostream* os) {
  *os << "{status " << result.status << ", spawnError " << result.spawnError << ", output \""
      << result.output << "\"}";
}

}  // namespace crispen::exec

namespace crispen::testkit {

ShellResult FakeShell::syncShell(const std::string& shellPath,
                                 const std::optional<std::vector<std::string>>& arguments) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::string prefix = exec::kLangExport;
  if (shellPath == exec::kBashPath && arguments && arguments->size() == 2 &&
      (*arguments)[0] == "-c" && (*arguments)[1].rfind(prefix, 0) == 0) {
    const std::string command = (*arguments)[1].substr(prefix.size());
    calls.push_back(command);
    if (auto it = commands.find(command); it != commands.end()) return it->second;
  } else {
    std::string key = shellPath;
    if (arguments) {
      for (const auto& a : *arguments) key += " " + a;
    }
    calls.push_back(key);
    if (auto it = programs.find(key); it != programs.end()) return it->second;
  }
  lock.unlock();
  if (fallback) return fallback->syncShell(shellPath, arguments);
  return {127, ""};
}

std::size_t FakeShell::count(const std::string& call) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

void FakeShell::answerProbe(const std::string& ioregListing, const std::string& hostName,
                            const std::string& version, const std::string& build,
                            const std::string& csrutil, const std::string& defaultsOutput) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!ioregListing.empty()) {
    commands[displays::kIntelDisplaysCommand] = {0, structuredDisplays(ioregListing)};
  }
  commands["hostname"] = {0, hostName};
  commands["defaults read /System/Library/CoreServices/SystemVersion.plist ProductVersion"] = {
      0, version};
  commands["defaults read /System/Library/CoreServices/SystemVersion.plist ProductBuildVersion"] = {
      0, build};
  commands["csrutil status"] = {0, csrutil};
  commands[service::displayResolutionCommand()] = {defaultsOutput.empty() ? 1 : 0, defaultsOutput};
}

std::size_t CountingDisk::readsOf(const std::string& path) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto at = reads_.find(path);
  return at == reads_.end() ? 0 : at->second;
}

std::size_t CountingDisk::looksAt(const std::string& path) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto at = looks_.find(path);
  return at == looks_.end() ? 0 : at->second;
}

exec::EntryKind CountingDisk::kindOf(const std::string& path) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++looks_[path];
  }
  return real_.kindOf(path);
}

exec::ReadResult CountingDisk::readFile(const std::string& path) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++reads_[path];
  }
  return real_.readFile(path);
}

std::string structuredDisplays(const std::string& ioregListing) {
  struct Object {
    std::string objectClass, vendor, product, edidHex;
  };
  std::vector<Object> objects;
  const auto valueAfter = [](const std::string& line, const std::string& key) {
    const std::string needle = "\"" + key + "\" = ";
    const std::size_t at = line.find(needle);
    return at == std::string::npos ? std::string() : line.substr(at + needle.size());
  };
  std::istringstream in(ioregListing);
  for (std::string line; std::getline(in, line);) {
    if (const std::size_t at = line.find("+-o "); at != std::string::npos) {
      Object o;
      const std::size_t cls = line.find("<class ", at);
      if (cls != std::string::npos) {
        o.objectClass = line.substr(cls + 7, line.find(',', cls) - cls - 7);
      }
      objects.push_back(o);
      continue;
    }
    if (objects.empty()) continue;
    Object& o = objects.back();
    const auto digits = [](std::string v) {
      return v.substr(0, v.find_first_not_of("0123456789"));
    };
    if (std::string v = valueAfter(line, "DisplayVendorID"); !v.empty()) o.vendor = digits(v);
    if (std::string v = valueAfter(line, "DisplayProductID"); !v.empty()) o.product = digits(v);
    if (std::string v = valueAfter(line, "IODisplayEDID"); v.size() > 2 && v[0] == '<') {
      o.edidHex = v.substr(1, v.find('>') - 1);
    }
  }
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
  for (const Object& o : objects) {
    if (o.vendor.empty() || o.product.empty()) continue;
    xml += "<dict>\n<key>DisplayProductID</key><integer>" + o.product +
           "</integer>\n<key>DisplayVendorID</key><integer>" + o.vendor + "</integer>\n";
    if (!o.edidHex.empty()) {
      std::vector<std::uint8_t> bytes;
      for (std::size_t i = 0; i + 1 < o.edidHex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(o.edidHex.substr(i, 2), nullptr, 16)));
      }
      xml += "<key>IODisplayEDID</key><data>" + displays::base64Encode(bytes) + "</data>\n";
    }
    xml += "<key>IOObjectClass</key><string>" + o.objectClass + "</string>\n</dict>\n";
  }
  return xml + "</array>\n</plist>\n";
}

namespace {

std::string contentOf(std::ifstream& in) {
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::string fixture(const std::string& relativePath) {
  const std::string path = std::string(CRISPEN_FIXTURES) + "/" + relativePath;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path);
  return contentOf(in);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return contentOf(in);
}

std::string grepped(const std::string& text, const std::string& needle) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.find(needle) != std::string::npos) out += line + "\n";
  }
  return out;
}

std::string expectedOverride(const std::string& productId, const std::string& vendorId,
                             const std::string& edidBase64Wrapped,
                             const std::vector<std::string>& records) {
  std::string t =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n"
      "     <key>DisplayProductID</key>\n     <integer>" +
      productId +
      "</integer>\n"
      "     <key>DisplayVendorID</key>\n     <integer>" +
      vendorId +
      "</integer>\n"
      "     <key>IODisplayEDID</key>\n     <data>\n" +
      edidBase64Wrapped + "     </data>\n     <key>scale-resolutions</key>\n     <array>\n";
  for (const auto& r : records) t += "         <data>\n         " + r + "\n         </data>\n";
  return t + "     </array>\n</dict>\n</plist>\n";
}

std::string hexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

const std::vector<EdidSample>& edidSamples() {
  static const std::vector<EdidSample> samples = [] {
    const std::string json = fixture("edid/manifest.json");
    const nlohmann::json list = nlohmann::json::parse(json);
    std::vector<EdidSample> out;
    for (const auto& o : list) {
      EdidSample s;
      s.file = o.at("file").get<std::string>();
      s.size = o.at("size").get<int>();
      s.vendorId = o.at("vendorId").get<std::uint32_t>();
      s.productId = o.at("productId").get<std::uint32_t>();
      s.vendorHex = o.at("vendorHex").get<std::string>();
      s.productHex = o.at("productHex").get<std::string>();
      s.hex = o.at("hex").get<std::string>();
      s.base64Wrapped = o.at("base64Wrapped").get<std::string>();
      s.base64Line = o.at("base64").get<std::string>() + "\n";
      s.bytes = fixture("edid/" + s.file);
      out.push_back(std::move(s));
    }
    if (out.empty()) throw std::runtime_error("empty EDID manifest");
    return out;
  }();
  return samples;
}

const EdidSample& edidSample(const std::string& file) {
  for (const auto& s : edidSamples()) {
    if (s.file == file) return s;
  }
  throw std::runtime_error("no EDID sample " + file);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
  ::getrlimit(RLIMIT_FSIZE, &previous_);
  rlimit limited = previous_;
  limited.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &previous_);
  ::signal(SIGXFSZ, previousHandler_);
}

ScratchFolder::ScratchFolder() {
  std::string t = "/tmp/crispen-test-XXXXXX";
  if (::mkdtemp(t.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = t;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void removeRunFolder(const std::string& mkDirPath) {
  const std::filesystem::path parent = std::filesystem::path(mkDirPath).parent_path();
  if (parent.string().rfind("/tmp/crispen-", 0) != 0) return;
  std::error_code ec;
  std::filesystem::remove_all(parent, ec);
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

int modeOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> fromBase64(const std::string& text) {
  // Strict: the standard alphabet, whole quads, "=" only as padding at the
  // end.
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t quad = 0;
    int padding = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      if (c == '=') {
        if (i + 4 != text.size() || j < 2) return std::nullopt;
        ++padding;
        quad <<= 6;
        continue;
      }
      const std::size_t v = alphabet.find(c);
      if (v == std::string::npos || padding > 0) return std::nullopt;
      quad = (quad << 6) | static_cast<std::uint32_t>(v);
    }
    out += static_cast<char>(quad >> 16);
    if (padding < 2) out += static_cast<char>((quad >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(quad & 0xFF);
  }
  return out;
}

std::string record(std::uint32_t width, std::uint32_t height) {
  std::string r;
  for (std::uint32_t v : {width, height, 1u, 0x00200000u}) {
    for (int shift = 24; shift >= 0; shift -= 8) r += static_cast<char>((v >> shift) & 0xFF);
  }
  return r;
}

namespace {

std::optional<std::string> dataOf(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_DATA) return std::nullopt;
  char* bytes = nullptr;
  uint64_t length = 0;
  plist_get_data_val(node, &bytes, &length);
  std::string out(bytes, length);
  free(bytes);
  return out;
}

std::optional<std::uint64_t> uintOf(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_UINT) return std::nullopt;
  uint64_t v = 0;
  plist_get_uint_val(node, &v);
  return v;
}

}  // namespace

std::optional<ParsedOverride> parseOverride(const std::string& xml) {
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  if (root == nullptr) return std::nullopt;
  if (plist_get_node_type(root) != PLIST_DICT) {
    plist_free(root);
    return std::nullopt;
  }
  ParsedOverride p;
  p.keys = macsim::dictKeys(root);
  p.productId = uintOf(plist_dict_get_item(root, "DisplayProductID"));
  p.vendorId = uintOf(plist_dict_get_item(root, "DisplayVendorID"));
  p.edid = dataOf(plist_dict_get_item(root, "IODisplayEDID"));
  plist_t array = plist_dict_get_item(root, "scale-resolutions");
  if (array != nullptr && plist_get_node_type(array) == PLIST_ARRAY) {
    std::vector<std::string> items;
    for (uint32_t i = 0; i < plist_array_get_size(array); ++i) {
      const auto d = dataOf(plist_array_get_item(array, i));
      if (!d) p.allDataItems = false;
      items.push_back(d.value_or(""));
    }
    p.scaleResolutions = items;
  }
  plist_free(root);
  return p;
}

bool containsCjk(std::string_view text) { return texts::scan::containsCjk(text); }

}  // namespace crispen::testkit
