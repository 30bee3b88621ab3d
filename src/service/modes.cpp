#include "service/modes.h"

namespace crispen::service {
namespace {

resolutions::ChipLimit limitOf(const displays::Display& d) {
  return {d.maxBackingWidth, d.maxBackingPixels};
}

}  // namespace

resolutions::ModeDisplay modeDisplayOf(const displays::Display* d,
                                       const std::optional<override::MacVersion>& version) {
  resolutions::ModeDisplay display;
  if (version) display.systemMajor = version->major;
  if (d == nullptr) return display;
  display.name = d->name;
  display.native = d->native;
  display.appleSilicon = d->kind == displays::MacKind::appleSilicon;
  display.limit = limitOf(*d);
  display.maxRefreshHz = d->maxRefreshHz;
  return display;
}

std::optional<std::string> pastLimitRefusal(const std::vector<std::string>& entries,
                                            const displays::Display& display) {
  // Only a limit the registry states counts; the reported widest width is
  // a guess and stays a warning.
  const resolutions::ChipLimit limit = limitOf(display);
  for (const std::string& entry : entries) {
    const std::optional<displays::Size> backing = resolutions::parseMode(entry);
    if (!backing) continue;
    if (!resolutions::looksLikePastChipLimit(resolutions::looksLikeOf(*backing), limit)) continue;
    if (std::optional<std::string> hint = resolutions::chipLimitHint(*backing, limit)) return hint;
  }
  return std::nullopt;
}

}  // namespace crispen::service
