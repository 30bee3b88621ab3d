// A text the user reads, in both of the program's languages at once. Each
// text is one constant, written where it is used:
//
//   inline constexpr texts::Message kBackedUp{
//       " ✌️ \n已将原有配置文件 {file} 备份到 {backup}...",
//       " ✌️ \nBacked up the existing override file {file} to {backup}..."};
//
// and said with its placeholders filled, in the current language:
//
//   say(kBackedUp, {{"file", path}, {"backup", copy}})
//
// A Message has no constructor from one language, so a text without its
// English does not compile; texts that read the same in both languages
// (accessible names, which scripts find the controls by) say so with
// sameInBoth(). Both languages must name the same placeholders, each as
// often: the constructor checks it while the constant is compiled.
//
// A placeholder is "{" lower-case letters, digits or "_" "}". A brace that
// opens no placeholder is written "{{" (and "}}" for a closing one).
//
// A Message stands in for its Chinese `const char*` where older code wants
// one (comparisons, a say() by the Chinese text, joining), so that the texts
// still keyed by Chinese and these ones mix while the program moves over.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

namespace crispen::texts {

namespace detail {

constexpr bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The length of the placeholder opening at text[at] ("{name}"), 0 when none
// opens there. -1 when a lone brace stands there.
constexpr long placeholderAt(const char* text, std::size_t at) {
  if (text[at] == '}') return text[at + 1] == '}' ? 0 : -1;
  if (text[at] != '{') return 0;
  if (text[at + 1] == '{') return 0;
  std::size_t end = at + 1;
  while (isNameChar(text[end])) ++end;
  if (text[end] != '}' || end == at + 1) return -1;
  return static_cast<long>(end - at + 1);
}

constexpr bool sameSpan(const char* a, std::size_t aAt, const char* b, std::size_t bAt,
                        std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[aAt + i] != b[bAt + i]) return false;
  }
  return true;
}

// How often `text` names the placeholder text[at, at+n); -1 for a malformed
// text.
constexpr long countOf(const char* text, const char* name, std::size_t nameAt, std::size_t n) {
  long count = 0;
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    if ((text[i] == '{' && text[i + 1] == '{') || (text[i] == '}' && text[i + 1] == '}')) {
      ++i;
      continue;
    }
    const long length = placeholderAt(text, i);
    if (length < 0) return -1;
    if (length == 0) continue;
    if (static_cast<std::size_t>(length) == n && sameSpan(text, i, name, nameAt, n)) ++count;
    i += static_cast<std::size_t>(length) - 1;
  }
  return count;
}

// Every placeholder of `a` is named as often in `b`, and `a` is well formed.
constexpr bool placeholdersOfAIn(const char* a, const char* b) {
  for (std::size_t i = 0; a[i] != '\0'; ++i) {
    if ((a[i] == '{' && a[i + 1] == '{') || (a[i] == '}' && a[i + 1] == '}')) {
      ++i;
      continue;
    }
    const long length = placeholderAt(a, i);
    if (length < 0) return false;
    if (length == 0) continue;
    const std::size_t n = static_cast<std::size_t>(length);
    const long inA = countOf(a, a, i, n);
    const long inB = countOf(b, a, i, n);
    if (inA != inB) return false;
    i += n - 1;
  }
  return true;
}

// Not constexpr: reached while a constant is compiled, it stops the build.
void bothLanguagesMustNameTheSamePlaceholders();

}  // namespace detail

constexpr bool samePlaceholders(const char* zh, const char* en) {
  return detail::placeholdersOfAIn(zh, en) && detail::placeholdersOfAIn(en, zh);
}

class Message {
 public:
  constexpr Message(const char* zh, const char* en) : zh_(zh), en_(en) {
    if (!samePlaceholders(zh, en)) detail::bothLanguagesMustNameTheSamePlaceholders();
  }

  constexpr const char* zh() const { return zh_; }
  constexpr const char* en() const { return en_; }

  // The Chinese text, as the constant was before it carried its English.
  constexpr operator const char*() const { return zh_; }
  operator std::string() const { return zh_; }

  friend std::string operator+(const std::string& left, const Message& right) {
    return left + right.zh_;
  }
  friend std::string operator+(const Message& left, const std::string& right) {
    return left.zh_ + right;
  }
  friend bool operator==(const std::string& left, const Message& right) {
    return left == right.zh_;
  }
  friend bool operator==(const Message& left, const std::string& right) {
    return right == left.zh_;
  }
  friend bool operator!=(const std::string& left, const Message& right) { return !(left == right); }
  friend bool operator!=(const Message& left, const std::string& right) { return !(left == right); }
  // By the Chinese text, never by address.
  friend bool operator==(const Message& left, const char* right) {
    return std::string_view(left.zh_) == right;
  }
  friend bool operator==(const char* left, const Message& right) { return right == left; }
  friend bool operator==(const Message& left, const Message& right) { return left == right.zh_; }
  friend bool operator==(const Message& left, std::string_view right) { return right == left.zh_; }
  friend bool operator==(std::string_view left, const Message& right) { return left == right.zh_; }
  friend bool operator!=(const Message& left, std::string_view right) { return !(left == right); }
  friend bool operator!=(std::string_view left, const Message& right) { return !(left == right); }
  friend bool operator!=(const Message& left, const char* right) { return !(left == right); }
  friend bool operator!=(const char* left, const Message& right) { return !(right == left); }
  friend bool operator!=(const Message& left, const Message& right) { return !(left == right); }
  friend std::ostream& operator<<(std::ostream& out, const Message& m) { return out << m.zh_; }

 private:
  const char* zh_;
  const char* en_;
};

// A text that reads the same in both languages.
constexpr Message sameInBoth(const char* text) { return Message(text, text); }

// One placeholder's value.
struct Fill {
  std::string_view name;
  std::string_view value;
};

// `text` with each "{name}" replaced by the value of its fill ("{{" and "}}"
// by a brace). A placeholder without a fill stays as written.
std::string fill(const char* text, std::initializer_list<Fill> fills);

}  // namespace crispen::texts

namespace crispen {

// The message in the current language (texts/language.h).
const char* say(const texts::Message& message);
// The same with its placeholders filled.
std::string say(const texts::Message& message, std::initializer_list<texts::Fill> fills);

}  // namespace crispen
