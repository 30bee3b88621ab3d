#include "override/manifest.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace crispen::override {
namespace {

using nlohmann::json;

std::optional<std::uint32_t> idOf(const json& v) {
  if (!v.is_number_unsigned() && !v.is_number_integer()) return std::nullopt;
  if (v.is_number_integer() && v.get<std::int64_t>() < 0) return std::nullopt;
  const std::uint64_t n = v.get<std::uint64_t>();
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

std::optional<std::string> textOf(const json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A path member: absent or null is none; a plain absolute path is itself;
// anything else spoils the record.
bool optionalPath(const json& o, const char* key, std::optional<std::string>* out) {
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) return true;
  if (!it->is_string() || !isPlainAbsolutePath(it->get<std::string>())) return false;
  *out = it->get<std::string>();
  return true;
}

// A digest as every comparison wants it: hexadecimal digits in lowercase.
std::string lowercaseDigest(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::optional<InstallRecord> recordOf(const json& o) {
  if (!o.is_object()) return std::nullopt;
  InstallRecord r;
  const auto vendor = o.contains("vendorId") ? idOf(o["vendorId"]) : std::nullopt;
  const auto product = o.contains("productId") ? idOf(o["productId"]) : std::nullopt;
  const auto installed = textOf(o, "installedPath");
  const auto sha = textOf(o, "installedSha256");
  if (!vendor || !product || !installed || !sha || !isPlainAbsolutePath(*installed)) {
    return std::nullopt;
  }
  if (const auto it = o.find("backupSha256"); it != o.end() && !it->is_null()) {
    if (!it->is_string()) return std::nullopt;
    r.backupSha256 = lowercaseDigest(it->get<std::string>());
  }
  if (!optionalPath(o, "privateFolder", &r.privateFolder)) return std::nullopt;
  // backupPath must be there (null when nothing was replaced), as every
  // version has written it.
  if (!o.contains("backupPath")) return std::nullopt;
  if (!optionalPath(o, "backupPath", &r.backupPath) ||
      !optionalPath(o, "installedCopy", &r.installedCopy)) {
    return std::nullopt;
  }
  if (const auto it = o.find("state"); it != o.end()) {
    if (!it->is_string()) return std::nullopt;
    const std::string state = it->get<std::string>();
    if (state != "pending" && state != "installed" && state != "restoring") return std::nullopt;
    r.pending = state == "pending";
    r.restoring = state == "restoring";
  }
  r.when = textOf(o, "when").value_or("");
  r.vendorId = *vendor;
  r.productId = *product;
  r.displayName = textOf(o, "display").value_or("");
  r.installedPath = *installed;
  r.installedSha256 = lowercaseDigest(*sha);
  return r;
}

}  // namespace

bool isPlainAbsolutePath(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  std::size_t at = 1;
  while (at <= path.size()) {
    const std::size_t next = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, next - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = next + 1;
  }
  return path.find('\0') == std::string_view::npos;
}

Manifest parseManifest(std::string_view text) {
  Manifest m;
  const json top = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (top.is_discarded() || !top.is_object() || !top.contains("version") ||
      !top["version"].is_number_integer() ||
      top["version"].get<std::int64_t>() != kManifestVersion || !top.contains("installs") ||
      !top["installs"].is_array()) {
    m.damaged = true;
    return m;
  }
  for (const json& entry : top["installs"]) {
    std::optional<InstallRecord> r = recordOf(entry);
    if (!r) {
      m.damaged = true;
      m.records.clear();
      return m;
    }
    m.records.push_back(std::move(*r));
  }
  return m;
}

std::string manifestText(const std::vector<InstallRecord>& records) {
  json installs = json::array();
  for (const InstallRecord& r : records) {
    json o = {{"when", r.when},
              {"vendorId", r.vendorId},
              {"productId", r.productId},
              {"display", r.displayName},
              {"installedPath", r.installedPath},
              {"installedSha256", r.installedSha256},
              {"backupPath", r.backupPath ? json(*r.backupPath) : json(nullptr)},
              {"state", r.pending     ? "pending"
                        : r.restoring ? "restoring"
                                      : "installed"}};
    if (r.installedCopy) o["installedCopy"] = *r.installedCopy;
    if (r.backupSha256) o["backupSha256"] = *r.backupSha256;
    if (r.privateFolder) o["privateFolder"] = *r.privateFolder;
    installs.push_back(std::move(o));
  }
  const json top = {{"version", kManifestVersion}, {"installs", std::move(installs)}};
  // Invalid UTF-8 in a display name is replaced, never thrown about.
  return top.dump(4, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<InstallRecord> lastFor(const Manifest& manifest, std::uint32_t vendorId,
                                     std::uint32_t productId) {
  if (manifest.damaged) return std::nullopt;
  for (auto it = manifest.records.rbegin(); it != manifest.records.rend(); ++it) {
    if (!it->pending && it->vendorId == vendorId && it->productId == productId) return *it;
  }
  return std::nullopt;
}

}  // namespace crispen::override
