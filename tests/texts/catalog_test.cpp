// The English catalog against the program's own sources. The build already
// stops on a text keyed by its Chinese without English (texts/check_texts);
// here the reading itself is pinned, and the catalog is held to hold nothing
// the sources no longer key by Chinese (a text moved to a texts::Message
// takes its entry with it).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/core_support.h"
#include "texts/say.h"
#include "texts/source_scan.h"

namespace crispen::texts {
namespace {

namespace fs = std::filesystem;

// Every Chinese text of the sources keyed by its Chinese, with its file.
std::map<std::string, std::string> chineseTextsOfTheSources() {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(CRISPEN_SOURCE_DIR)) {
    const fs::path& p = entry.path();
    const std::string ext = p.extension().string();
    if (p.filename() == "english.cpp") continue;  // the catalog itself
    std::vector<std::string> texts;
    if (ext == ".h" || ext == ".cpp") {
      texts = scan::keyedLiterals(testkit::readFile(p.string()));
    } else if (ext == ".ui") {
      texts = scan::formTexts(testkit::readFile(p.string()));
    }
    for (const std::string& t : texts) {
      if (scan::containsCjk(t)) found.emplace(t, p.lexically_relative(CRISPEN_SOURCE_DIR));
    }
  }
  return found;
}

TEST(Catalog, TheReaderFindsLiteralsAsTheCompilerJoinsThem) {
  const auto literals = scan::keyedLiterals(
      "// \"不算\"\nconst char* a = \"甲\" /* \"不算\" */\n    \"乙\\n\";\nchar q = '\"';\n"
      "auto b = \"\\uFF08\" + x + \"丙\";");
  EXPECT_EQ(literals, (std::vector<std::string>{"甲乙\n", "（", "丙"}));
  EXPECT_EQ(scan::formTexts("<property name=\"text\">\n <string>添加 &amp; 删除</string>\n"
                            "</property><property name=\"accessibleName\"><string>名字</string>"
                            "</property>"),
            std::vector<std::string>{"添加 & 删除"});
}

TEST(Catalog, TheReaderLeavesMessagesOut) {
  const auto literals = scan::keyedLiterals(
      "inline constexpr texts::Message kA{\"甲 {x}\" \"乙\", \"A {x} \\\"}\\\" B\"};\n"
      "inline constexpr Message kB = sameInBoth(\"名字\");\n"
      "const char* c = \"丙\"; const char* MessageBox = \"丁\";\n"
      "say(kA, {{\"x\", \"戊\"}});");
  EXPECT_EQ(literals, (std::vector<std::string>{"丙", "丁", "x", "戊"}));
}

TEST(Catalog, EveryChineseTextOfTheSourcesHasItsEnglish) {
  std::map<std::string, const char*> catalog;
  for (const CatalogEntry& e : englishCatalog()) {
    EXPECT_TRUE(catalog.emplace(e.zh, e.en).second) << "twice in the catalog: " << e.zh;
    if (e.en) {
      EXPECT_FALSE(scan::containsCjk(e.en)) << e.zh << " -> " << e.en;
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
