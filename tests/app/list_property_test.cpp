// Thousands of random edits through the real actions, checked against a
// plain model of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "resolutions/expected_rendering.h"
#include "support/doubles.h"

namespace crispen::testkit {
namespace {

class Texts {
 public:
  explicit Texts(std::uint32_t seed) : rng_(seed) {}

  std::string dimension() {
    const int kind = pick(100);
    if (kind < 10) return "";
    if (kind < 55) {
      // A small pool so that adds collide and removes find their entry.
      static const std::vector<std::string> pool = {"0",  "1",   "2",    "10",
                                                    "01", "640", "1080", "1920"};
      return pool[pick(pool.size())];
    }
    if (kind < 70) {
      std::string s;
      for (int n = 1 + pick(12); n > 0; --n) s += static_cast<char>('0' + pick(10));
      return s;
    }
    if (kind < 75) {
      static const std::vector<std::string> edge = {"4294967295", "4294967296", "04294967295",
                                                    "0000000000000000000000000000000000000000"};
      return edge[pick(edge.size())];
    }
    static const std::vector<std::string> pieces = {
        "0",           "1", "9", "a", "Z", "p", " ", "x", "X", "\xEF\xBC\x91" /* fullwidth 1 */,
        "\xEF\xBC\x90"};
    std::string s;
    for (int n = 1 + pick(4); n > 0; --n) s += pieces[pick(pieces.size())];
    return s;
  }

  bool coin(int percent) { return pick(100) < percent; }

 private:
  int pick(std::size_t n) {
    return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_));
  }
  std::mt19937 rng_;
};

bool allDigits(const std::string& s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A side a mode can have: 1 to 2^32 - 1.
bool usableSide(const std::string& digits) {
  std::uint64_t v = 0;
  for (char c : digits) v = std::min<std::uint64_t>(v * 10 + (c - '0'), 1ull << 40);
  return v >= 1 && v <= 0xFFFFFFFFull;
}

// An entry by value: "01920x001080" is "1920x1080".
std::string byValue(const std::string& entry) {
  const auto x = entry.find('x');
  const auto strip = [](const std::string& d) {
    const auto first = d.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : d.substr(first);
  };
  return strip(entry.substr(0, x)) + "x" + strip(entry.substr(x + 1));
}

bool wellFormed(const std::string& entry) {
  const auto x = entry.find('x');
  if (x == std::string::npos || x == 0 || x + 1 == entry.size()) return false;
  return allDigits(entry.substr(0, x)) && allDigits(entry.substr(x + 1));
}

TEST(ListProperty, RandomEditsKeepTheListsRules) {
  Harness h;
  Texts texts(20240611);
  std::vector<std::string> model;
  int added = 0, removed = 0, alerted = 0, unlisted = 0;

  for (int step = 0; step < 4000; ++step) {
    const bool adding = texts.coin(55);
    const std::string w = texts.dimension();
    const std::string hgt = texts.dimension();
    SCOPED_TRACE("step " + std::to_string(step) + (adding ? " add " : " remove ") + "\"" + w +
                 "\" \"" + hgt + "\"");

    // What the model says should happen.
    const std::string r = w + "x" + hgt;
    const bool listed = std::find(model.begin(), model.end(), r) != model.end();
    const bool sameModeListed = allDigits(w) && allDigits(hgt) && !w.empty() && !hgt.empty() &&
                                std::any_of(model.begin(), model.end(), [&](const std::string& e) {
                                  return byValue(e) == byValue(r);
                                });
    std::optional<std::string> alert;
    if (w.empty() || hgt.empty()) {
      alert = "请输入完整的分辨率";
    } else if (!allDigits(w) || !allDigits(hgt)) {
      alert = "输入了错误的分辨率\n 请检查后重试";
    } else if (adding && (!usableSide(w) || !usableSide(hgt))) {
      alert = "输入了错误的分辨率\n 请检查后重试";
    } else if (adding && sameModeListed) {
      alert = " " + r + " 已存在";
    }

    const std::string logBefore = h.text("osInfo");
    const std::size_t alertsBefore = h.alerts.alerts.size();
    h.setText("xx", w);
    h.setText("yy", hgt);
    h.diagnostics.str("");
    if (adding) {
      h.controller.addResolving();
    } else {
      h.controller.delBtnAct();
    }
    const std::string out = h.diagnostics.str();

    if (alert) {
      ++alerted;
      ASSERT_EQ(h.alerts.alerts.size(), alertsBefore + 1);
      ASSERT_EQ(h.alerts.alerts.back(), (Alert{"错误提示", *alert, "好的"}));
      ASSERT_EQ(h.state.scernList, model);
      ASSERT_EQ(h.text("xx"), w);
      ASSERT_EQ(h.text("yy"), hgt);
      ASSERT_EQ(h.text("osInfo"), logBefore);
      ASSERT_EQ(out, "");
      continue;
    }
    ASSERT_EQ(h.alerts.alerts.size(), alertsBefore);
    ASSERT_EQ(h.text("xx"), "");
    ASSERT_EQ(h.text("yy"), "");
    if (adding) {
      ++added;
      model.push_back(r);
    } else if (listed) {
      ++removed;
      model.erase(std::find(model.begin(), model.end(), r));
    } else {
      ++unlisted;
      ASSERT_EQ(out, "不存在列表内\n");
      ASSERT_EQ(h.state.scernList, model);
      ASSERT_EQ(h.text("osInfo"), logBefore);
      continue;
    }
    ASSERT_EQ(out, "");
    ASSERT_EQ(h.state.scernList, model);
    ASSERT_EQ(h.text("osInfo"), expectedRendering(model));
    std::set<std::string> modes;
    for (const auto& entry : model) modes.insert(byValue(entry));
    ASSERT_EQ(modes.size(), model.size());
    for (const auto& entry : h.state.scernList) ASSERT_TRUE(wellFormed(entry)) << entry;
  }

  // The walk must have exercised every path, or it proves little.
  EXPECT_GT(added, 100);
  EXPECT_GT(removed, 100);
  EXPECT_GT(alerted, 100);
  EXPECT_GT(unlisted, 100);
}

}  // namespace
}  // namespace crispen::testkit
