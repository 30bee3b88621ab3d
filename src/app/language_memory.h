// Where the window remembers the language the user picked, across starts.
// The Qt implementation keeps it in QSettings: the user's own settings file
// unless a test names a file of its own.
#pragma once

#include <QString>
#include <optional>

#include "texts/language.h"

namespace crispen::app {

class LanguageMemory {
 public:
  virtual ~LanguageMemory() = default;
  // The language picked at an earlier start; none when none was, or when
  // what is stored names no language.
  virtual std::optional<texts::Language> recalled() const = 0;
  virtual void remember(texts::Language language) = 0;
};

class SettingsLanguageMemory final : public LanguageMemory {
 public:
  // The user's settings (organisation and application "Crispen").
  SettingsLanguageMemory() = default;
  // An INI file of its own at `file`.
  explicit SettingsLanguageMemory(QString file) : file_(std::move(file)) {}

  std::optional<texts::Language> recalled() const override;
  void remember(texts::Language language) override;

 private:
  QString file_;
};

// The language of a start: the one picked at an earlier start, else the
// user's preferred languages (texts::preferredLanguage).
texts::Language startLanguage(const LanguageMemory& memory, exec::Shell& shell);

}  // namespace crispen::app
