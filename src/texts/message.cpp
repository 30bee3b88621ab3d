#include "texts/message.h"

#include <cstdlib>

#include "texts/language.h"

namespace crispen {
namespace texts {
namespace detail {

void bothLanguagesMustNameTheSamePlaceholders() { std::abort(); }

}  // namespace detail

std::string fill(const char* text, std::initializer_list<Fill> fills) {
  std::string out;
  const std::string_view t(text);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if ((c == '{' || c == '}') && i + 1 < t.size() && t[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      const std::size_t close = t.find('}', i);
      if (close != std::string_view::npos) {
        const std::string_view name = t.substr(i + 1, close - i - 1);
        const Fill* found = nullptr;
        for (const Fill& f : fills) {
          if (f.name == name) found = &f;
        }
        if (found != nullptr) {
          out.append(found->value);
          i = close;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

}  // namespace texts

const char* say(const texts::Message& message) {
  return texts::currentLanguage() == texts::Language::zh ? message.zh() : message.en();
}

std::string say(const texts::Message& message, std::initializer_list<texts::Fill> fills) {
  return texts::fill(say(message), fills);
}

}  // namespace crispen
