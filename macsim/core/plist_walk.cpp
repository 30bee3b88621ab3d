#include "plist_walk.h"

#include <cstdlib>

namespace macsim {

void forEachEntry(plist_t dict, const std::function<void(const std::string&, plist_t)>& visit) {
  if (!dict || plist_get_node_type(dict) != PLIST_DICT) return;
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(dict, &it);
  while (true) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(dict, it, &key, &value);
    if (!value) {
      free(key);
      break;
    }
    const std::string k = key ? key : "";
    free(key);
    visit(k, value);
  }
  free(it);
}

std::vector<std::string> dictKeys(plist_t dict) {
  std::vector<std::string> keys;
  forEachEntry(dict, [&](const std::string& k, plist_t) { keys.push_back(k); });
  return keys;
}

PlistPtr parsePlist(const std::string& bytes) {
  plist_t root = nullptr;
  if (!bytes.empty()) {
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  }
  return PlistPtr(root);
}

}  // namespace macsim
