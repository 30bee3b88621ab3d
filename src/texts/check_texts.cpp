// crispen_check_texts SOURCE_DIR: run by the build over the program's
// sources and its form. Every Chinese text still keyed by its Chinese (the
// form's texts, say() of a literal, constants not yet written as Messages)
// must have its English in the catalog, or the build stops here, naming the
// file and the text.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "texts/say.h"
#include "texts/source_scan.h"

namespace {

bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void walk(const std::string& dir, std::vector<std::string>& files) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      walk(path, files);
    } else if (S_ISREG(st.st_mode)) {
      files.push_back(path);
    }
  }
  closedir(d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: crispen_check_texts SOURCE_DIR\n";
    return 2;
  }
  const std::string root = argv[1];
  std::set<std::string> catalog;
  for (const crispen::texts::CatalogEntry& e : crispen::texts::englishCatalog()) {
    catalog.insert(e.zh);
  }
  std::vector<std::string> files;
  walk(root, files);
  if (files.empty()) {
    std::cerr << "crispen_check_texts: no sources under " << root << "\n";
    return 1;
  }
  int missing = 0;
  for (const std::string& path : files) {
    if (endsWith(path, "/english.cpp")) continue;  // the catalog itself
    std::vector<std::string> texts;
    if (endsWith(path, ".h") || endsWith(path, ".cpp")) {
      texts = crispen::texts::scan::keyedLiterals(contents(path));
    } else if (endsWith(path, ".ui")) {
      texts = crispen::texts::scan::formTexts(contents(path));
    }
    for (const std::string& t : texts) {
      if (!crispen::texts::scan::containsCjk(t) || catalog.count(t) != 0) continue;
      std::cerr << path << ": a text without English (write it as a texts::Message, or add it "
                << "to src/texts/english.cpp):\n"
                << t << "\n";
      ++missing;
    }
  }
  return missing == 0 ? 0 : 1;
}
