// Helpers for the override tests: the EDID fixtures, scratch folders, the
// 16-byte scale-resolution record and the property-list reader.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crispen::testing {

// Limits the size of files this process (and its children) may write, so
// that a write fails part-way even for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

// One entry of tests/fixtures/edid/manifest.json.
struct EdidSample {
  std::string file;
  int size = 0;
  std::uint32_t vendorId = 0;
  std::uint32_t productId = 0;
  std::string vendorHex, productHex, hex, base64Wrapped;
  std::string bytes;  // the .bin file
};
const std::vector<EdidSample>& edidSamples();
const EdidSample& edidSample(const std::string& file);

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Removes the private folder (the parent of `mkDirPath`) a run made.
void removeRunFolder(const std::string& mkDirPath);

void writeFile(const std::string& path, const std::string& content);
// Permission bits of a path, or -1 when it does not exist.
int modeOf(const std::string& path);
// Names in a folder, sorted.
std::vector<std::string> entriesOf(const std::string& folder);

// Strict base64 decoding; none when the text is not valid base64.
std::optional<std::string> fromBase64(const std::string& text);
// The record a resolution must decode to.
std::string record(std::uint32_t width, std::uint32_t height);

// What a property-list parser makes of an override file.
struct ParsedOverride {
  std::vector<std::string> keys;  // in file order
  std::optional<std::uint64_t> productId, vendorId;
  std::optional<std::string> edid;
  std::optional<std::vector<std::string>> scaleResolutions;  // data items
  bool allDataItems = true;
};
std::optional<ParsedOverride> parseOverride(const std::string& xml);

}  // namespace crispen::testing
