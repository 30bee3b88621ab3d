#include "exec/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "exec/shell.h"

namespace crispen::exec {
namespace {

// Whatever the text holds, bash hands it back as it is and runs none of it.
TEST(Text, ShellQuotedTextStaysData) {
  EXPECT_EQ(shellQuoted("0'1"), "'0'\\''1'");
  const std::string marker =
      std::filesystem::temp_directory_path() / ("crispen-quoted-" + std::to_string(::getpid()));
  PosixShell shell;
  for (const std::string& text :
       std::vector<std::string>{"", "ab'cd", "%d%s\\n\\x41%%", "$(touch " + marker + ")",
                                "`touch " + marker + "`", "'; touch " + marker + "; '", "a\"b\\"}) {
    EXPECT_EQ(shell.syncShell("printf '%s' " + shellQuoted(text)).output, text);
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Text, TrimmedRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"", ""}, Case{" \t\r\n", ""}, Case{"1552\n", "1552"},
                        Case{"  1552\n16652 \n", "1552\n16652"}, Case{"a  b", "a  b"},
                        Case{"\xE3\x80\x80x\xC2\xA0", "x"},  // ideographic space, no-break space
                        Case{"\xE2\x80\xA8y\xC2\x85", "y"},  // line separator, NEL
                        Case{"\xEF\xBC\x91", "\xEF\xBC\x91"}}) {  // a fullwidth digit stays
    EXPECT_EQ(trimmed(c.in), c.out) << c.in;
  }
}

TEST(Text, CodePointCutsNeverSplitACharacter) {
  const std::string s = "ab中文✌️";  // ✌️ is two code points
  EXPECT_EQ(codePointCount(s), 6u);
  EXPECT_EQ(firstCodePoints(s, 3), "ab中");
  EXPECT_EQ(lastCodePoints(s, 3), "文✌️");
  EXPECT_EQ(lastCodePoints(s, 100), s);
  EXPECT_EQ(firstCodePoints(s, 0), "");
}

TEST(Text, SanitizeReplacesEachIllFormedSubpart) {
  EXPECT_EQ(sanitizeUtf8("plain 中"), "plain 中");
  EXPECT_EQ(sanitizeUtf8("\x80"), "\xEF\xBF\xBD");
  EXPECT_EQ(sanitizeUtf8("\xE4\xB8"), "\xEF\xBF\xBD");  // truncated sequence
  EXPECT_EQ(sanitizeUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(sanitizeUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
  EXPECT_EQ(sanitizeUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Text, ReplacedAll) {
  EXPECT_EQ(replacedAll("AAAHgAAABDg=\n", "=", ""), "AAAHgAAABDg\n");
  EXPECT_EQ(replacedAll("a==b=", "=", ""), "ab");
  EXPECT_EQ(replacedAll("", "=", ""), "");
}

}  // namespace
}  // namespace crispen::exec
