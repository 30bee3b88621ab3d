#include "exec/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "exec/disk.h"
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

// Names from a display or a record on a terminal: nothing in them can move
// the cursor, clear the screen or turn the line around.
TEST(Text, PrintableTextEscapesControlAndBidirectionalCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"DELL U2720Q 显示器", "DELL U2720Q 显示器"},
      {"\x1b[2Jgone", "\\u001b[2Jgone"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"tab\tline\n", "tab\\u0009line\\u000a"},
      {"\x7f\xc2\x85", "\\u007f\\u0085"},
      {"abc\xe2\x80\xaetxt.exe", "abc\\u202etxt.exe"},  // U+202E
      {"\xe2\x81\xa6x\xe2\x81\xa9\xe2\x80\x8f\xd8\x9c", "\\u2066x\\u2069\\u200f\\u061c"},
      {"a\\u202e", "a\\\\u202e"},  // a name that spells an escape stays apart
      {"bad \xff", "bad \xef\xbf\xbd"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(printableText(in), out) << in;
}

TEST(NormalisedPath, OneFormForEveryWayOfWritingIt) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/Users/macsim", "/Users/macsim"},
      {"/Users/macsim/", "/Users/macsim"},
      {"//Users//macsim//", "/Users/macsim"},
      {"/Users/./macsim/.", "/Users/macsim"},
      {"/", "/"},
      {"Users/macsim", std::nullopt},
      {"", std::nullopt},
      {"/no/such/../folder", std::nullopt},
      {"/usr/../usr/./bin", "/usr/bin"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(normalisedAbsolutePath(in), out) << in;
}

}  // namespace
}  // namespace crispen::exec
