// The I/O registry as `ioreg` prints it, built around the simulated
// displays: the tree and its properties, the text listing (-l) and the XML
// property list (-a), for Intel and Apple Silicon Macs.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host.h"
#include "tool_run.h"

namespace macsim {

// A property value as the registry holds it.
struct Value {
  enum class Kind { integer, boolean, string, data, dict, array };
  Kind kind = Kind::integer;
  long long integer = 0;
  bool boolean = false;
  std::string text;                                    // a string's text, data's bytes
  std::vector<std::pair<std::string, Value>> entries;  // a dictionary's, in insertion order
  std::vector<Value> items;                            // an array's

  static Value number(long long v);
  static Value flag(bool v);
  static Value string(std::string s);
  static Value bytes(std::string b);
  static Value dict(std::vector<std::pair<std::string, Value>> e);
  static Value array(std::vector<Value> i);
};

struct RegistryObject {
  std::string name;
  std::string className;
  unsigned long long id = 0;  // IORegistryEntryID
  std::vector<std::pair<std::string, Value>> properties;
  std::vector<std::unique_ptr<RegistryObject>> children;

  // The child named `name`, made (with `className`) when there is none.
  RegistryObject* child(const std::string& name, const std::string& className);
};

// A display as the registry shows it: Intel by its EDID, Apple Silicon by the
// host's attributes (and its EDID, if any).
struct RegistryDisplay {
  Display display;
  std::string edid;
};

// The whole registry of a host with these displays, padded with other
// objects so that its -l listing is about `host.registrySize` bytes.
std::unique_ptr<RegistryObject> buildRegistry(const Host& host,
                                              const std::vector<RegistryDisplay>& displays);

// Whether an object of `className` is a `wanted` or derives from it
// (AppleDisplay and AppleBacklightDisplay from IODisplay,
// IOMobileFramebufferShim and AppleCLCD2 from IOMobileFramebuffer, every
// class but the root's from IOService).
bool derivesFrom(const std::string& className, const std::string& wanted);

// The values a display reports, taken from its EDID the way the system does:
// vendor from bytes 8-9 big-endian, product from bytes 10-11 little-endian.
struct EdidIds {
  unsigned vendor = 0;
  unsigned product = 0;
};
EdidIds edidIds(const std::string& edid);

// `ioreg [-alr] [-c class] [-d depth] [-k key] [-n name] [-p plane] [-w width]`:
// the registry of `host`'s displays (their EDIDs read from the host's paths).
// `terminalWidth` is the width of the terminal standard output goes to, or 0
// for a pipe or file; text lines are clipped to it unless -w gives another
// width (-w0: never). Lines are never cut otherwise.
//
// Text layout: an object line is one "| " or "  " per ancestor ("| " while
// that ancestor has later children) and "+-o Name  <class ...>"; its property
// lines carry the same bars, one for the object itself, two spaces, the
// brace's indent of two more and `"Key" = value`. So an Intel display at
// depth d has its properties after a prefix of 2(d + 2) + 2 characters: at
// depth 11 the IDs start in column 49, at depth 8 in column 43. Nested values
// are one line: {"Key"=value,...}, (a,b), texts quoted, integers decimal,
// booleans Yes/No, data <hex> (or <"text"> for a NUL-ended text).
//
// -a prints an XML property list with tab indentation: with -r a top-level
// array of one dictionary per matching object (-c: the class or one derived
// from it; -k: has the property; -n: the name, with or without its
// "@location"), each holding its properties, IOObjectClass,
// IORegistryEntryName, IORegistryEntryID and, above the -d limit,
// IORegistryEntryChildren; without -r the root's dictionary. With -r and no
// match the output is empty, status 0.
ToolRun runIoreg(const std::vector<std::string>& args, const Host& host, int terminalWidth);

}  // namespace macsim
