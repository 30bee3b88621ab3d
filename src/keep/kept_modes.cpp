#include "keep/kept_modes.h"

#include <errno.h>
#include <string.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "keep/keep_texts.h"
#include "texts/say.h"

namespace crispen::keep {
namespace {

using nlohmann::json;

constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;

std::optional<std::uint32_t> numberOf(const json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !(it->is_number_unsigned() || it->is_number_integer())) return std::nullopt;
  if (it->is_number_integer() && it->get<std::int64_t>() < 0) return std::nullopt;
  const std::uint64_t n = it->get<std::uint64_t>();
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

std::optional<KeptMode> entryOf(const json& o) {
  if (!o.is_object()) return std::nullopt;
  const auto mode = o.find("mode");
  if (mode == o.end() || !mode->is_object()) return std::nullopt;
  const auto vendor = numberOf(o, "vendor");
  const auto product = numberOf(o, "product");
  const auto serial = numberOf(o, "serial");
  const auto width = numberOf(*mode, "width");
  const auto height = numberOf(*mode, "height");
  const auto pixelWidth = numberOf(*mode, "pixelWidth");
  const auto pixelHeight = numberOf(*mode, "pixelHeight");
  const auto refresh = mode->find("refresh");
  if (!vendor || !product || !serial || !width || !height || !pixelWidth || !pixelHeight ||
      refresh == mode->end() || !refresh->is_number()) {
    return std::nullopt;
  }
  const double hz = refresh->get<double>();
  // No mode is 0 points wide; no display refreshes backwards.
  if (*width == 0 || *height == 0 || *pixelWidth == 0 || *pixelHeight == 0 || !std::isfinite(hz) ||
      hz < 0) {
    return std::nullopt;
  }
  return KeptMode{*vendor, *product, *serial, *width, *height, *pixelWidth, *pixelHeight, hz};
}

}  // namespace

KeptMode keptModeOf(const displays::OnlineDisplay& d, const displays::DisplayMode& m) {
  return KeptMode{d.vendor, d.product,    d.serial,      m.width,
                  m.height, m.pixelWidth, m.pixelHeight, m.refreshHz};
}

bool isFor(const KeptMode& k, const displays::OnlineDisplay& d) {
  return k.vendor == d.vendor && k.product == d.product && k.serial == d.serial;
}

bool isMode(const KeptMode& k, const displays::DisplayMode& m) {
  return k.width == m.width && k.height == m.height && k.pixelWidth == m.pixelWidth &&
         k.pixelHeight == m.pixelHeight && k.refreshHz == m.refreshHz;
}

const KeptMode* keptFor(const std::vector<KeptMode>& kept, const displays::OnlineDisplay& d) {
  for (const KeptMode& k : kept) {
    if (isFor(k, d)) return &k;
  }
  return nullptr;
}

const displays::DisplayMode* offered(const KeptMode& k, const displays::OnlineDisplay& d) {
  for (const displays::DisplayMode& m : d.modes) {
    if (isMode(k, m)) return &m;
  }
  return nullptr;
}

std::optional<std::vector<KeptMode>> parseKeptModes(std::string_view text) {
  const json top = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (top.is_discarded() || !top.is_object()) return std::nullopt;
  const auto version = top.find("version");
  const auto list = top.find("displays");
  if (version == top.end() || !version->is_number_integer() ||
      version->get<std::int64_t>() != kKeptModesVersion || list == top.end() || !list->is_array()) {
    return std::nullopt;
  }
  std::vector<KeptMode> kept;
  for (const json& entry : *list) {
    std::optional<KeptMode> k = entryOf(entry);
    if (!k) return std::nullopt;
    kept.push_back(*k);
  }
  return kept;
}

std::string keptModesText(const std::vector<KeptMode>& kept) {
  json list = json::array();
  for (const KeptMode& k : kept) {
    list.push_back({{"vendor", k.vendor},
                    {"product", k.product},
                    {"serial", k.serial},
                    {"mode",
                     {{"width", k.width},
                      {"height", k.height},
                      {"pixelWidth", k.pixelWidth},
                      {"pixelHeight", k.pixelHeight},
                      {"refresh", k.refreshHz}}}});
  }
  const json top = {{"version", kKeptModesVersion}, {"displays", std::move(list)}};
  return top.dump(2) + "\n";
}

std::string keptModesProblem(const KeptModes& kept, const std::string& path) {
  switch (kept.state) {
    case KeptModes::State::read:
    case KeptModes::State::missing:
      break;
    case KeptModes::State::damaged:
      return std::string(say(texts::kKeptDamaged)) + path;
    case KeptModes::State::unreadable:
      return say(texts::kKeptUnreadable, {{"path", path}, {"reason", ::strerror(kept.error)}});
  }
  return {};
}

std::string keepWriteText(const KeepWrite& write) {
  if (write.error != 0) return std::string(say(texts::kKeptWriteFailed)) + ::strerror(write.error);
  if (write.setAside) return std::string(say(texts::kKeptSetAside)) + *write.setAside;
  return {};
}

KeptModesStore::KeptModesStore(exec::Disk& disk, std::string path)
    : disk_(&disk), path_(std::move(path)) {}

KeptModes KeptModesStore::load() const {
  KeptModes out;
  const exec::ReadResult read = disk_->readFile(path_);
  if (!read.bytes) {
    out.state = read.error == ENOENT ? KeptModes::State::missing : KeptModes::State::unreadable;
    out.error = read.error == ENOENT ? 0 : read.error;
    return out;
  }
  if (std::optional<std::vector<KeptMode>> kept = parseKeptModes(*read.bytes)) {
    out.state = KeptModes::State::read;
    out.entries = std::move(*kept);
  } else {
    out.state = KeptModes::State::damaged;
  }
  return out;
}

KeepWrite KeptModesStore::keep(const KeptMode& mode) const {
  KeepWrite out;
  out.error = disk_->makeFolders(exec::folderOf(path_), kFolderMode);
  if (out.error != 0) return out;
  // The window and crispenctl may keep at the same moment: each reads what
  // the other wrote.
  const exec::FileLock lock(path_ + ".lock", /*wait=*/true);
  const exec::ReadResult read = disk_->readFile(path_);
  std::vector<KeptMode> kept;
  if (read.bytes) {
    if (std::optional<std::vector<KeptMode>> parsed = parseKeptModes(*read.bytes)) {
      kept = std::move(*parsed);
    } else {
      std::string aside = path_ + ".damaged";
      for (int n = 2; disk_->kindOf(aside) != exec::EntryKind::none; ++n) {
        aside = path_ + ".damaged-" + std::to_string(n);
      }
      out.error = disk_->writeFile(aside, *read.bytes, kFileMode);
      if (out.error == 0) {
        const exec::ReadResult back = disk_->readFile(aside);
        if (!back.bytes || *back.bytes != *read.bytes)
          out.error = back.error != 0 ? back.error : EIO;
      }
      if (out.error != 0) {
        if (disk_->removeAll(aside) != 0) {
          // A copy that cannot be removed is only an extra file: the
          // damaged one is still where it was.
        }
        return out;
      }
      out.setAside = aside;
    }
  } else if (read.error != ENOENT) {
    out.error = read.error;
    return out;
  }
  bool replaced = false;
  for (KeptMode& k : kept) {
    if (k.vendor == mode.vendor && k.product == mode.product && k.serial == mode.serial) {
      k = mode;
      replaced = true;
    }
  }
  if (!replaced) kept.push_back(mode);
  out.error = disk_->writeFile(path_, keptModesText(kept), kFileMode);
  return out;
}

}  // namespace crispen::keep
