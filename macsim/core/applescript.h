// The one AppleScript statement macsim's osascript understands:
//   do shell script "<command>" [with administrator privileges]
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace macsim {

struct ShellStatement {
  std::string command;  // the string with its escapes resolved
  bool administrator = false;
  std::size_t length = 0;  // end of the statement in the source, for error ranges
};

struct SyntaxError {
  std::size_t start = 0, end = 0;  // byte range of the offending token
  std::string message;
};

// Keywords are matched without regard to case, as AppleScript does. The
// string knows the escapes \" \\ \n \t \r; any other backslash sequence,
// an unterminated string, a missing or extra word is a syntax error.
std::variant<ShellStatement, SyntaxError> parseScript(std::string_view source);

// "A:B: syntax error: MESSAGE (-2740)", as osascript reports it.
std::string syntaxErrorText(const SyntaxError& e);

// "0:N: execution error: MESSAGE (CODE)".
std::string executionErrorText(std::size_t length, const std::string& message, long code);

// What `do shell script` returns for a command's standard output: the last
// line feed dropped and the remaining ones turned into returns.
std::string shellScriptResult(std::string output);

}  // namespace macsim
