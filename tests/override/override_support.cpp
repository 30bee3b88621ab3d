#include "override_support.h"

#include <plist/plist.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "doubles.h"

namespace crispen::testing {

const std::vector<EdidSample>& edidSamples() {
  static const std::vector<EdidSample> samples = [] {
    const std::string json = fixture("edid/manifest.json");
    const QJsonArray list =
        QJsonDocument::fromJson(QByteArray(json.data(), static_cast<int>(json.size()))).array();
    std::vector<EdidSample> out;
    for (const auto& v : list) {
      const QJsonObject o = v.toObject();
      EdidSample s;
      s.file = o["file"].toString().toStdString();
      s.size = o["size"].toInt();
      s.vendorId = static_cast<std::uint32_t>(o["vendorId"].toInteger());
      s.productId = static_cast<std::uint32_t>(o["productId"].toInteger());
      s.vendorHex = o["vendorHex"].toString().toStdString();
      s.productHex = o["productHex"].toString().toStdString();
      s.hex = o["hex"].toString().toStdString();
      s.base64Wrapped = o["base64Wrapped"].toString().toStdString();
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
  const auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                     QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return result.decoded.toStdString();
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
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(root, &it);
  while (true) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(root, it, &key, &value);
    if (key == nullptr) break;
    p.keys.emplace_back(key);
    free(key);
  }
  free(it);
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

}  // namespace crispen::testing
