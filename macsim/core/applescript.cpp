#include "applescript.h"

#include <cctype>
#include <optional>

namespace macsim {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return isBlank(c) || c == '\n' || c == '\r'; }
bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  std::variant<ShellStatement, SyntaxError> run() {
    skipSpace();
    for (const char* w : {"do", "shell", "script"}) {
      if (auto e = expectWord(w)) return *e;
      skipBlanks();
    }
    if (pos_ >= s_.size() || s_[pos_] != '"') {
      return error(tokenEnd(), std::string("Expected expression but found ") + tokenName() + ".");
    }
    ShellStatement st;
    if (auto e = readString(&st.command)) return *e;
    st.length = pos_;
    skipBlanks();
    if (pos_ < s_.size() && !isSpace(s_[pos_])) {
      if (auto e = expectWord("with")) return *e;
      skipBlanks();
      for (const char* w : {"administrator", "privileges"}) {
        if (auto e = expectWord(w)) return *e;
        skipBlanks();
      }
      st.administrator = true;
      st.length = pos_;
    }
    skipSpace();
    if (pos_ < s_.size()) {
      return error(tokenEnd(), std::string("Expected end of line but found ") + tokenName() + ".");
    }
    // Trailing blanks are not part of the statement.
    while (st.length > 0 && isBlank(s_[st.length - 1])) --st.length;
    return st;
  }

 private:
  void skipBlanks() {
    while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
  }
  void skipSpace() {
    while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
  }

  std::size_t tokenEnd() const {
    std::size_t e = pos_;
    if (e < s_.size() && isWordChar(s_[e])) {
      while (e < s_.size() && isWordChar(s_[e])) ++e;
    } else if (e < s_.size()) {
      ++e;
    }
    return e;
  }

  std::string tokenName() const {
    if (pos_ >= s_.size()) return "end of script";
    const char c = s_[pos_];
    if (c == '\n' || c == '\r') return "end of line";
    if (c == '"') return "\xE2\x80\x9C\"\xE2\x80\x9D";
    if (isWordChar(c)) return "identifier";
    return "unknown token";
  }

  SyntaxError error(std::size_t end, std::string message) const {
    return SyntaxError{pos_, end > pos_ ? end : pos_, std::move(message)};
  }

  std::optional<SyntaxError> expectWord(const char* word) {
    const std::size_t end = tokenEnd();
    if (end > pos_ && isWordChar(s_[pos_]) && sameWord(s_.substr(pos_, end - pos_), word)) {
      pos_ = end;
      return std::nullopt;
    }
    return error(end, std::string("Expected \xE2\x80\x9C") + word + "\xE2\x80\x9D but found " +
                          tokenName() + ".");
  }

  std::optional<SyntaxError> readString(std::string* out) {
    const std::size_t open = pos_++;
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        return std::nullopt;
      }
      if (c == '\\') {
        if (pos_ + 1 >= s_.size()) break;
        const char n = s_[pos_ + 1];
        switch (n) {
          case '"':
            *out += '"';
            break;
          case '\\':
            *out += '\\';
            break;
          case 'n':
            *out += '\n';
            break;
          case 't':
            *out += '\t';
            break;
          case 'r':
            *out += '\r';
            break;
          default:
            return SyntaxError{pos_, pos_ + 2,
                               "Expected \xE2\x80\x9C\"\xE2\x80\x9D but found unknown token."};
        }
        pos_ += 2;
        continue;
      }
      *out += c;
      ++pos_;
    }
    return SyntaxError{open, s_.size(),
                       "Expected \xE2\x80\x9C\"\xE2\x80\x9D but found end of script."};
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

std::variant<ShellStatement, SyntaxError> parseScript(std::string_view source) {
  return Parser(source).run();
}

std::string syntaxErrorText(const SyntaxError& e) {
  return std::to_string(e.start) + ":" + std::to_string(e.end) + ": syntax error: " + e.message +
         " (-2740)";
}

std::string executionErrorText(std::size_t length, const std::string& message, long code) {
  return "0:" + std::to_string(length) + ": execution error: " + message + " (" +
         std::to_string(code) + ")";
}

std::string shellScriptResult(std::string output) {
  if (!output.empty() && output.back() == '\n') output.pop_back();
  for (char& c : output) {
    if (c == '\n') c = '\r';
  }
  return output;
}

}  // namespace macsim
