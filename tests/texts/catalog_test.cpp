// The English catalog against the program's own sources: every Chinese text
// they hold has its English, and the catalog holds nothing they do not use.
// The texts are read out of the sources as written: the C++ string literals
// outside comments (neighbouring literals joined, escapes decoded) and the
// form's properties but its accessible names.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/core_support.h"
#include "texts/say.h"

namespace crispen::texts {
namespace {

namespace fs = std::filesystem;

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

// The string literals of C++ source `code`, as the compiler makes them.
std::vector<std::string> stringLiterals(const std::string& code) {
  std::vector<std::string> literals;
  bool joinable = false;  // only blanks and comments since the last literal
  std::size_t i = 0;
  const std::size_t n = code.size();
  while (i < n) {
    if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (code.compare(i, 2, "/*") == 0) {
      i = code.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
      continue;
    }
    const char c = code[i];
    if (c == '\'') {
      for (++i; i < n && code[i] != '\''; ++i) {
        if (code[i] == '\\') ++i;
      }
      ++i;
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
            appendUtf8(text, static_cast<std::uint32_t>(
                                 std::stoul(code.substr(i + 1, digits), nullptr, 16)));
            i += digits;
            break;
          }
          case 'x': {
            std::size_t end = i + 1;
            while (end < n && std::isxdigit(static_cast<unsigned char>(code[end]))) ++end;
            text += static_cast<char>(std::stoul(code.substr(i + 1, end - i - 1), nullptr, 16));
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
    if (!std::isspace(static_cast<unsigned char>(c))) joinable = false;
    ++i;
  }
  return literals;
}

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

// The <string> values of the form's properties, but the accessible names.
std::vector<std::string> formTexts(const std::string& ui) {
  std::vector<std::string> texts;
  const std::string open = "<property name=\"";
  for (std::size_t at = ui.find(open); at != std::string::npos; at = ui.find(open, at + 1)) {
    const std::size_t nameEnd = ui.find('"', at + open.size());
    const std::string name = ui.substr(at + open.size(), nameEnd - at - open.size());
    const std::size_t close = ui.find("</property>", nameEnd);
    const std::size_t string = ui.find("<string", nameEnd);
    if (name == "accessibleName" || string == std::string::npos || string > close) continue;
    const std::size_t begin = ui.find('>', string) + 1;
    if (ui[begin - 2] == '/') continue;  // <string/>
    texts.push_back(xmlText(ui.substr(begin, ui.find("</string>", begin) - begin)));
  }
  return texts;
}

// Every Chinese text of the sources, with the file it is in.
std::map<std::string, std::string> chineseTextsOfTheSources() {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(CRISPEN_SOURCE_DIR)) {
    const fs::path& p = entry.path();
    const std::string ext = p.extension().string();
    if (p.filename() == "english.cpp") continue;  // the catalog itself
    std::vector<std::string> texts;
    if (ext == ".h" || ext == ".cpp") {
      texts = stringLiterals(testkit::readFile(p.string()));
    } else if (ext == ".ui") {
      texts = formTexts(testkit::readFile(p.string()));
    }
    for (const std::string& t : texts) {
      if (testkit::containsCjk(t)) found.emplace(t, p.lexically_relative(CRISPEN_SOURCE_DIR));
    }
  }
  return found;
}

TEST(Catalog, TheReaderFindsLiteralsAsTheCompilerJoinsThem) {
  const auto literals = stringLiterals(
      "// \"不算\"\nconst char* a = \"甲\" /* \"不算\" */\n    \"乙\\n\";\nchar q = '\"';\n"
      "auto b = \"\\uFF08\" + x + \"丙\";");
  EXPECT_EQ(literals, (std::vector<std::string>{"甲乙\n", "（", "丙"}));
  EXPECT_EQ(formTexts("<property name=\"text\">\n <string>添加 &amp; 删除</string>\n</property>"
                      "<property name=\"accessibleName\"><string>名字</string></property>"),
            std::vector<std::string>{"添加 & 删除"});
}

TEST(Catalog, EveryChineseTextOfTheSourcesHasItsEnglish) {
  std::map<std::string, const char*> catalog;
  for (const CatalogEntry& e : englishCatalog()) {
    EXPECT_TRUE(catalog.emplace(e.zh, e.en).second) << "twice in the catalog: " << e.zh;
    if (e.en) {
      EXPECT_FALSE(testkit::containsCjk(e.en)) << e.zh << " -> " << e.en;
    }
  }
  const auto sources = chineseTextsOfTheSources();
  ASSERT_FALSE(sources.empty());
  for (const auto& [text, file] : sources) {
    EXPECT_TRUE(catalog.count(text)) << file << " holds a text without English:\n" << text;
  }
  for (const auto& [text, english] : catalog) {
    EXPECT_TRUE(sources.count(text)) << "no source uses the catalog's entry:\n" << text;
  }
}

}  // namespace
}  // namespace crispen::texts
