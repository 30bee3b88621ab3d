#include "app/language_memory.h"

#include <QSettings>
#include <memory>

namespace crispen::app {
namespace {

inline constexpr const char* kLanguageKey = "language";

std::unique_ptr<QSettings> settingsAt(const QString& file) {
  if (file.isEmpty()) {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Crispen"), QStringLiteral("Crispen"));
  }
  return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace

std::optional<texts::Language> SettingsLanguageMemory::recalled() const {
  const auto settings = settingsAt(file_);
  return texts::languageNamed(
      settings->value(QString::fromLatin1(kLanguageKey)).toString().toStdString());
}

texts::Language startLanguage(const LanguageMemory& memory, exec::Shell& shell) {
  if (const auto picked = memory.recalled()) return *picked;
  return texts::preferredLanguage(shell);
}

void SettingsLanguageMemory::remember(texts::Language language) {
  const auto settings = settingsAt(file_);
  settings->setValue(QString::fromLatin1(kLanguageKey),
                     QString::fromLatin1(texts::nameOf(language)));
  settings->sync();
}

}  // namespace crispen::app
