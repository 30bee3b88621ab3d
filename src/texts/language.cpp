#include "texts/language.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>

#include "exec/shell.h"

namespace crispen::texts {
namespace {

std::atomic<Language> current{Language::zh};

// The read of readPreferredLanguageAside(), while it runs.
struct AsideRead {
  exec::Shell* shell = nullptr;
  Language answer = Language::zh;
  pthread_t thread{};
};
std::atomic<bool> readPending{false};
// A POSIX mutex: <mutex> needs more of the C library than POSIX.1-2008.
pthread_mutex_t readMutex = PTHREAD_MUTEX_INITIALIZER;
AsideRead aside;

class Locked {
 public:
  Locked() : held_(pthread_mutex_lock(&readMutex) == 0) {}
  ~Locked() {
    if (held_ && pthread_mutex_unlock(&readMutex) != 0) std::abort();
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  // A default mutex fails to lock only when misused; the read is then
  // waited for unguarded, which the single reader makes no worse.
  bool held_;
};

void* readAside(void*) {
  aside.answer = preferredLanguage(*aside.shell);
  return nullptr;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `tag` is `code` alone or `code` followed by a separator of a longer tag.
bool hasPrimary(std::string_view tag, std::string_view code) {
  if (tag.size() < code.size()) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (lower(tag[i]) != code[i]) return false;
  }
  if (tag.size() == code.size()) return true;
  const char next = tag[code.size()];
  return next == '-' || next == '_' || next == '.' || next == '@';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

Language currentLanguage() {
  // The reading thread itself never waits for its own answer.
  if (readPending.load(std::memory_order_acquire) && !pthread_equal(pthread_self(), aside.thread)) {
    settleLanguage();
  }
  return current.load();
}

void setLanguage(Language language) {
  settleLanguage();
  current.store(language);
}

void readPreferredLanguageAside(exec::Shell& shell) {
  const Locked lock;
  if (readPending.load()) return;
  aside.shell = &shell;
  if (pthread_create(&aside.thread, nullptr, readAside, nullptr) != 0) {
    current.store(preferredLanguage(shell));
    return;
  }
  readPending.store(true, std::memory_order_release);
}

void settleLanguage() {
  const Locked lock;
  if (!readPending.load()) return;
  if (pthread_join(aside.thread, nullptr) == 0) current.store(aside.answer);
  readPending.store(false, std::memory_order_release);
}

std::optional<Language> languageOfTag(std::string_view tag) {
  if (hasPrimary(tag, "zh")) return Language::zh;
  if (hasPrimary(tag, "en")) return Language::en;
  return std::nullopt;
}

Language pickLanguage(const std::vector<std::string>& preferred) {
  for (const std::string& tag : preferred) {
    if (const auto language = languageOfTag(tag)) return *language;
  }
  return Language::en;
}

std::optional<std::string> processEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> environmentLanguages(EnvironmentLookup lookup) {
  std::vector<std::string> tags;
  if (const auto list = lookup("LANGUAGE")) {
    std::size_t at = 0;
    while (at <= list->size()) {
      const std::size_t end = std::min(list->find(':', at), list->size());
      if (end > at) tags.push_back(list->substr(at, end - at));
      at = end + 1;
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = lookup(name);
    if (value && !value->empty()) {
      tags.push_back(*value);
      break;
    }
  }
  return tags;
}

std::vector<std::string> parseAppleLanguages(std::string_view output) {
  std::size_t open = 0;
  while (open < output.size() && isSpace(output[open])) ++open;
  const std::size_t close = output.rfind(')');
  if (open >= output.size() || output[open] != '(' || close == std::string_view::npos ||
      close < open) {
    return {};
  }
  std::vector<std::string> tags;
  const std::string_view body = output.substr(open + 1, close - open - 1);
  std::size_t at = 0;
  while (at <= body.size()) {
    const std::size_t end = std::min(body.find(',', at), body.size());
    std::string_view item = body.substr(at, end - at);
    while (!item.empty() && isSpace(item.front())) item.remove_prefix(1);
    while (!item.empty() && isSpace(item.back())) item.remove_suffix(1);
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
      item = item.substr(1, item.size() - 2);
    }
    if (!item.empty()) tags.emplace_back(item);
    at = end + 1;
  }
  return tags;
}

namespace {

bool decided(const std::vector<std::string>& tags) {
  for (const std::string& tag : tags) {
    if (languageOfTag(tag)) return true;
  }
  return false;
}

// The tags of one domain's AppleLanguages, appended to `tags`.
void appendDomainLanguages(exec::Shell& shell, const char* domain, std::vector<std::string>& tags) {
  const exec::ShellResult result = shell.syncShellCapturingErrors(
      "/usr/bin/defaults", std::vector<std::string>{"read", domain, "AppleLanguages"});
  if (result.status != 0) return;
  for (std::string& tag : parseAppleLanguages(result.output)) tags.push_back(std::move(tag));
}

}  // namespace

std::vector<std::string> systemLanguages(exec::Shell& shell) {
  std::vector<std::string> tags;
  // The per-app language setting writes the app's own list; the system's
  // follows it.
  for (const char* domain : {kBundleIdentifier, "-g"}) appendDomainLanguages(shell, domain, tags);
  return tags;
}

Language preferredLanguage(exec::Shell& shell, EnvironmentLookup lookup) {
  // The first Chinese or English tag decides, so a later source is asked
  // only when none came before it: each read is a process at start-up.
  std::vector<std::string> tags = environmentLanguages(lookup);
  for (const char* domain : {kBundleIdentifier, "-g"}) {
    if (decided(tags)) break;
    appendDomainLanguages(shell, domain, tags);
  }
  return pickLanguage(tags);
}

std::optional<Language> languageNamed(std::string_view name) {
  if (name == "zh") return Language::zh;
  if (name == "en") return Language::en;
  return std::nullopt;
}

const char* nameOf(Language language) { return language == Language::zh ? "zh" : "en"; }

}  // namespace crispen::texts
