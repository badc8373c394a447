// A lint over the overlay texts: every id of data/lang/overlay_ids.txt has an English
// text that keeps its role's rules, and no overlay id is a menu text with other words
// (lookups search every loaded table, so one would hide the other).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "support/read_text.h"

namespace {

const std::string kLang = std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/lang/";

// "<id> = <text>" lines of a language source (quoted texts unquoted without escapes).
std::map<std::uint32_t, std::string> Texts(const std::string& file) {
  std::map<std::uint32_t, std::string> texts;
  std::istringstream in(support::ReadText(kLang + file));
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find(" = ");
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string text = line.substr(eq + 3);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    texts[static_cast<std::uint32_t>(std::stoul(line.substr(0, eq), nullptr, 0))] = text;
  }
  return texts;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(OverlayTexts, EveryListedIdHasATextThatKeepsItsRole) {
  const std::map<std::uint32_t, std::string> english = Texts("rudivoz_en.txt");
  const std::map<std::uint32_t, std::string> menus = Texts("master_en.txt");
  std::istringstream in(support::ReadText(kLang + "overlay_ids.txt"));
  std::string line;
  int listed = 0;
  // The longest text each role's receiver holds (0: no limit).
  const std::map<std::string, std::size_t> limits = {{"suffix", 3}, {"tag", 5}, {"period", 5}, {"message", 14}, {"second", 13}};
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::uint32_t id = 0;
    std::string role;
    ASSERT_TRUE(row >> id >> role) << line;
    ++listed;
    const auto it = english.find(id);
    ASSERT_NE(it, english.end()) << id << " has no English text";
    const std::string& text = it->second;
    if (role == "count") {
      EXPECT_EQ(Count(text, "%"), 1) << id << ": " << text;
      EXPECT_EQ(Count(text, "%d"), 1) << id << ": " << text;
    } else if (role == "format") {
      EXPECT_EQ(Count(text, "%"), Count(text, "%d")) << id << ": " << text;
    } else {
      EXPECT_EQ(Count(text, "%"), 0) << id << " (" << role << "): " << text;
    }
    if (const auto limit = limits.find(role); limit != limits.end()) {
      EXPECT_LE(text.size(), limit->second) << id << " (" << role << "): " << text;
    }
    // A menu text of the same id would hide the overlay's, or the other way round; the
    // front end's result line shares "FINAL" with the captions, word for word.
    if (const auto menu = menus.find(id); menu != menus.end()) {
      EXPECT_EQ(menu->second, text) << id << " is also a menu text, with other words";
    }
  }
  EXPECT_GT(listed, 100);
}

}  // namespace
