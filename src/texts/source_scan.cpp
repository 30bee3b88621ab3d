#include "texts/source_scan.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace crispen::texts::scan {
namespace {

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::uint32_t hexValue(std::string_view digits) {
  return static_cast<std::uint32_t>(std::strtoul(std::string(digits).c_str(), nullptr, 16));
}

bool isIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Past the literal, character constant or comment opening at code[i]
// (i itself when none opens there).
std::size_t skipToken(std::string_view code, std::size_t i) {
  const std::size_t n = code.size();
  if (code.compare(i, 2, "//") == 0) {
    const std::size_t end = code.find('\n', i);
    return end == std::string_view::npos ? n : end;
  }
  if (code.compare(i, 2, "/*") == 0) {
    const std::size_t end = code.find("*/", i + 2);
    return end == std::string_view::npos ? n : end + 2;
  }
  if (code[i] == '"' || code[i] == '\'') {
    const char quote = code[i];
    for (++i; i < n && code[i] != quote; ++i) {
      if (code[i] == '\\') ++i;
    }
    return i + 1;
  }
  return i;
}

// Past the bracket group opening at code[open] ("{...}" or "(...)").
std::size_t skipGroup(std::string_view code, std::size_t open) {
  const char opening = code[open];
  const char closing = opening == '{' ? '}' : ')';
  int depth = 0;
  for (std::size_t i = open; i < code.size();) {
    const std::size_t past = skipToken(code, i);
    if (past != i) {
      i = past;
      continue;
    }
    if (code[i] == opening) ++depth;
    if (code[i] == closing && --depth == 0) return i + 1;
    ++i;
  }
  return code.size();
}

std::size_t skipBlanks(std::string_view code, std::size_t i) {
  while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
  return i;
}

// Where the Message definition starting with the word at code[i] ends, or i.
std::size_t pastMessageDefinition(std::string_view code, std::size_t i) {
  if (i > 0 && isIdentifierChar(code[i - 1])) return i;
  if (code.compare(i, 11, "sameInBoth(") == 0) return skipGroup(code, i + 10);
  if (code.compare(i, 7, "Message") != 0) return i;
  std::size_t at = i + 7;
  const std::size_t name = skipBlanks(code, at);
  if (name == at || name >= code.size() || !isIdentifierChar(code[name])) return i;
  at = name;
  while (at < code.size() && isIdentifierChar(code[at])) ++at;
  at = skipBlanks(code, at);
  if (at < code.size() && code[at] == '{') return skipGroup(code, at);
  return i;
}

}  // namespace

std::vector<std::string> keyedLiterals(std::string_view code) {
  std::vector<std::string> literals;
  bool joinable = false;  // only blanks and comments since the last literal
  std::size_t i = 0;
  const std::size_t n = code.size();
  while (i < n) {
    const char c = code[i];
    if (c == '/' && (code.compare(i, 2, "//") == 0 || code.compare(i, 2, "/*") == 0)) {
      i = skipToken(code, i);
      continue;
    }
    if (c == '\'') {
      i = skipToken(code, i);
      joinable = false;
      continue;
    }
    if (c == '"') {
      std::string text;
      for (++i; i < n && code[i] != '"'; ++i) {
        if (code[i] != '\\') {
          text += code[i];
          continue;
        }
        const char e = code[++i];
        switch (e) {
          case 'n':
            text += '\n';
            break;
          case 't':
            text += '\t';
            break;
          case 'r':
            text += '\r';
            break;
          case '0':
            text += '\0';
            break;
          case 'u':
          case 'U': {
            const std::size_t digits = e == 'u' ? 4 : 8;
            appendUtf8(text, hexValue(code.substr(i + 1, digits)));
            i += digits;
            break;
          }
          case 'x': {
            std::size_t end = i + 1;
            while (end < n && std::isxdigit(static_cast<unsigned char>(code[end]))) ++end;
            text += static_cast<char>(hexValue(code.substr(i + 1, end - i - 1)));
            i = end - 1;
            break;
          }
          default:
            text += e;
        }
      }
      ++i;
      if (joinable) {
        literals.back() += text;
      } else {
        literals.push_back(text);
      }
      joinable = true;
      continue;
    }
    const std::size_t past = pastMessageDefinition(code, i);
    if (past != i) {
      i = past;
      joinable = false;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) joinable = false;
    ++i;
  }
  return literals;
}

namespace {

std::string xmlText(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities) {
    for (std::size_t at = s.find(entity); at != std::string::npos; at = s.find(entity, at)) {
      s.replace(at, std::string(entity).size(), plain);
      at += std::string(plain).size();
    }
  }
  return s;
}

}  // namespace

std::vector<std::string> formTexts(std::string_view ui) {
  std::vector<std::string> texts;
  const std::string_view open = "<property name=\"";
  for (std::size_t at = ui.find(open); at != std::string_view::npos; at = ui.find(open, at + 1)) {
    const std::size_t nameEnd = ui.find('"', at + open.size());
    const std::string_view name = ui.substr(at + open.size(), nameEnd - at - open.size());
    const std::size_t close = ui.find("</property>", nameEnd);
    const std::size_t string = ui.find("<string", nameEnd);
    if (name == "accessibleName" || string == std::string_view::npos || string > close) continue;
    const std::size_t begin = ui.find('>', string) + 1;
    if (ui[begin - 2] == '/') continue;  // <string/>
    texts.push_back(xmlText(std::string(ui.substr(begin, ui.find("</string>", begin) - begin))));
  }
  return texts;
}

bool containsCjk(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t cp = length == 1   ? lead
                       : length == 2 ? lead & 0x1F
                       : length == 3 ? lead & 0x0F
                                     : lead & 0x07;
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    if ((cp >= 0x3000 && cp <= 0x303F) || (cp >= 0x3400 && cp <= 0x4DBF) ||
        (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
        (cp >= 0xFF00 && cp <= 0xFFEF)) {
      return true;
    }
  }
  return false;
}

}  // namespace crispen::texts::scan
