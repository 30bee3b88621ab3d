// The language the program speaks: Simplified Chinese (its own texts) or
// English (texts/english.cpp), one for the whole process. It starts as
// Chinese, so that a program or test that never chooses speaks as it always
// has; main() chooses once from the user's preferred languages, and the
// window may change it later (from the thread that shows the texts).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crispen::exec {
class Shell;
}

namespace crispen::texts {

enum class Language { zh, en };

Language currentLanguage();
void setLanguage(Language language);

// The language a preferred-language tag names: any "zh..." Chinese, any
// "en..." English (case-insensitive; "zh-Hans", "zh_CN.UTF-8", "en-GB"),
// anything else (including "C" and "POSIX") neither.
std::optional<Language> languageOfTag(std::string_view tag);

// The first tag of `preferred` that is Chinese or English decides; none of
// them: English.
Language pickLanguage(const std::vector<std::string>& preferred);

// The user's preferred tags from the environment, in order: the entries of
// LANGUAGE (colon-separated), then the one of LC_ALL, LC_MESSAGES, LANG that
// is set and not empty first, as the C library ranks them. `lookup` reads a
// variable (absent: not set); getenv in production.
using EnvironmentLookup = std::optional<std::string> (*)(const char* name);
std::vector<std::string> environmentLanguages(EnvironmentLookup lookup);
std::optional<std::string> processEnvironment(const char* name);

// The system's list on a Mac: what `defaults read -g AppleLanguages` prints,
// an old-style property-list array such as
//   (
//       "zh-Hans-CN",
//       en
//   )
// as its tags, in order. Anything else gives no tags.
std::vector<std::string> parseAppleLanguages(std::string_view output);

// The bundle's identifier: the domain of the per-app language setting.
inline constexpr const char* kBundleIdentifier = "app.crispen.Crispen";

// The Mac's list for this program: `/usr/bin/defaults read DOMAIN
// AppleLanguages` run through `shell` for the program's own domain (the
// per-app language setting), then for the global one (-g), the tags of both
// in that order. What defaults says on standard error is kept from the
// user's terminal; a domain that fails or has no list gives no tags.
std::vector<std::string> systemLanguages(exec::Shell& shell);

// The user's language: the environment's tags first (they are what a
// terminal, or whoever started the program, asked for; a program opened
// from the Finder has none), then the system's list.
Language preferredLanguage(exec::Shell& shell, EnvironmentLookup lookup = processEnvironment);

// preferredLanguage() read on a thread of its own, beside the program's
// other start-up reads (each source is a process on a Mac). From this call
// until the read is over, currentLanguage() waits for it, so every text is
// said in the language read; a setLanguage() meanwhile waits too, then
// decides. `shell` must outlive the read: settleLanguage() ends it (main
// calls it before it returns). When no thread can be made, the read happens
// here.
void readPreferredLanguageAside(exec::Shell& shell);
// Waits for a read started by readPreferredLanguageAside() and takes its
// answer; nothing when none is running.
void settleLanguage();

// The short names "zh" and "en" (crispenctl's --lang, the stored choice).
std::optional<Language> languageNamed(std::string_view name);
const char* nameOf(Language language);

}  // namespace crispen::texts
