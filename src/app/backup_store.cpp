#include "app/backup_store.h"

#include <pwd.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdlib>

namespace crispen::app {
namespace {

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string s(const QString& t) { return t.toUtf8().toStdString(); }

constexpr const char* kManifestName = "manifest.json";
constexpr int kManifestVersion = 1;

QJsonObject toJson(const override::InstallRecord& r) {
  QJsonObject o{{"when", q(r.when)},
                {"vendorId", static_cast<qint64>(r.vendorId)},
                {"productId", static_cast<qint64>(r.productId)},
                {"display", q(r.displayName)},
                {"installedPath", q(r.installedPath)},
                {"installedSha256", q(r.installedSha256)}};
  o["backupPath"] = r.backupPath ? QJsonValue(q(*r.backupPath)) : QJsonValue(QJsonValue::Null);
  return o;
}

std::optional<std::uint32_t> idOf(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const qint64 n = v.toInteger(-1);
  if (n < 0 || n > 0xFFFFFFFFll || static_cast<double>(n) != v.toDouble()) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

std::optional<override::InstallRecord> fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  const QJsonObject o = v.toObject();
  const auto vendor = idOf(o["vendorId"]);
  const auto product = idOf(o["productId"]);
  if (!vendor || !product || !o["installedPath"].isString() || !o["installedSha256"].isString() ||
      !(o["backupPath"].isString() || o["backupPath"].isNull())) {
    return std::nullopt;
  }
  override::InstallRecord r;
  r.when = s(o["when"].toString());
  r.vendorId = *vendor;
  r.productId = *product;
  r.displayName = s(o["display"].toString());
  r.installedPath = s(o["installedPath"].toString());
  r.installedSha256 = s(o["installedSha256"].toString());
  if (o["backupPath"].isString()) r.backupPath = s(o["backupPath"].toString());
  return r;
}

}  // namespace

BackupStore::BackupStore(std::string root) : root_(std::move(root)) {}

std::string BackupStore::defaultRoot() {
  // $HOME, else the account's home: never a folder of the system's own.
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  return home + "/Library/Application Support/Crispen/Backups";
}

std::string BackupStore::manifestPath() const { return root_ + "/" + kManifestName; }

BackupStore::Manifest BackupStore::load() const {
  Manifest m;
  QFile file(q(manifestPath()));
  if (!file.exists()) return m;
  if (!file.open(QIODevice::ReadOnly)) {
    m.damaged = true;
    return m;
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  const QJsonObject top = doc.object();
  if (error.error != QJsonParseError::NoError || !doc.isObject() ||
      top["version"].toInt() != kManifestVersion || !top["installs"].isArray()) {
    m.damaged = true;
    return m;
  }
  for (const QJsonValue& v : top["installs"].toArray()) {
    const auto r = fromJson(v);
    if (!r) {
      // One unreadable entry makes the whole record untrustworthy.
      m.damaged = true;
      m.records.clear();
      return m;
    }
    m.records.push_back(*r);
  }
  return m;
}

std::optional<override::InstallRecord> BackupStore::lastFor(const Manifest& manifest,
                                                            std::uint32_t vendorId,
                                                            std::uint32_t productId) {
  if (manifest.damaged) return std::nullopt;
  for (auto it = manifest.records.rbegin(); it != manifest.records.rend(); ++it) {
    if (it->vendorId == vendorId && it->productId == productId) return *it;
  }
  return std::nullopt;
}

std::string BackupStore::freshStamp(const std::string& base) const {
  std::string stamp = base;
  for (int n = 2; QFileInfo::exists(q(root_ + "/" + stamp)); ++n) {
    stamp = base + "-" + std::to_string(n);
  }
  return stamp;
}

std::optional<std::string> BackupStore::backUp(const std::string& path,
                                               const std::string& stamp) const {
  const std::optional<std::string> bytes = fileBytes(path);
  if (!bytes) return std::nullopt;
  const std::string copy = root_ + "/" + stamp + path;
  if (!QDir().mkpath(QFileInfo(q(copy)).absolutePath())) return std::nullopt;
  QSaveFile out(q(copy));
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(bytes->data(), static_cast<qint64>(bytes->size())) !=
          static_cast<qint64>(bytes->size()) ||
      !out.commit()) {
    return std::nullopt;
  }
  return copy;
}

bool BackupStore::append(const override::InstallRecord& record) const {
  Manifest m = load();
  if (m.damaged) return false;
  m.records.push_back(record);
  return save(m.records);
}

bool BackupStore::removeLast(std::uint32_t vendorId, std::uint32_t productId) const {
  Manifest m = load();
  if (m.damaged) return false;
  for (auto it = m.records.rbegin(); it != m.records.rend(); ++it) {
    if (it->vendorId == vendorId && it->productId == productId) {
      m.records.erase(std::next(it).base());
      return save(m.records);
    }
  }
  return false;
}

bool BackupStore::save(const std::vector<override::InstallRecord>& records) const {
  if (!QDir().mkpath(q(root_))) return false;
  QJsonArray installs;
  for (const auto& r : records) installs.append(toJson(r));
  const QJsonObject top{{"version", kManifestVersion}, {"installs", installs}};
  // Written whole to a new file and renamed: a crash leaves the old manifest.
  QSaveFile out(q(manifestPath()));
  if (!out.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);
  return out.write(bytes) == bytes.size() && out.commit();
}

std::string sha256Hex(const std::string& bytes) {
  return QCryptographicHash::hash(
             QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
             QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

bool pathExists(const std::string& path) {
  const QFileInfo info(q(path));
  return info.exists() || info.isSymLink();
}

std::optional<std::string> fileBytes(const std::string& path) {
  QFileInfo info(q(path));
  if (!info.isFile()) return std::nullopt;
  QFile file(q(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray b = file.readAll();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

}  // namespace crispen::app
