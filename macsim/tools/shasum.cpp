// macsim's shasum: `shasum -a 256 [file ...]`, as every macOS has it (the
// only form the program's privileged sources use). Like the Mac's it reads
// standard input without a file or for "-", follows a link it is given,
// prints "<hex>  <name>" per file, and reports a file it cannot read on
// standard error with status 1, going on with the rest.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sha256.h"

int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::string algorithm = "1";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-a" && i + 1 < argc) {
      algorithm = argv[++i];
    } else if (a.rfind("-a", 0) == 0 && a.size() > 2) {
      algorithm = a.substr(2);
    } else if (a == "--") {
      for (++i; i < argc; ++i) files.emplace_back(argv[i]);
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "Unknown option: %s\nType shasum -h for help\n", a.c_str() + 1);
      return 1;
    } else {
      files.push_back(a);
    }
  }
  if (algorithm != "256") {
    // The stand-in knows the one algorithm the program uses.
    std::fprintf(stderr, "shasum: Unrecognized algorithm\n");
    return 1;
  }
  if (files.empty()) files.emplace_back("-");
  int status = 0;
  for (const std::string& f : files) {
    std::string bytes;
    if (f == "-") {
      std::ostringstream in;
      in << std::cin.rdbuf();
      bytes = in.str();
    } else {
      std::ifstream in(f, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "shasum: %s: %s\n", f.c_str(), std::strerror(errno));
        status = 1;
        continue;
      }
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (in.bad()) {
        std::fprintf(stderr, "shasum: %s: %s\n", f.c_str(), std::strerror(errno));
        status = 1;
        continue;
      }
    }
    std::printf("%s  %s\n", macsim::sha256Hex(bytes).c_str(), f.c_str());
  }
  return status;
}
