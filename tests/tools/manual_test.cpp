// The manual page of vell names every built-in key of every command.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/install_tables.h"

namespace vell::install {
namespace {

// A key as the page writes it: Ctrl+Left for <Ctrl-Left>, DEL for ^?.
std::string AsOnThePage(std::string key) {
  if (key == "^?") return "DEL";
  if (key.size() > 2 && key.front() == '<' && key.back() == '>') {
    key = key.substr(1, key.size() - 2);
    for (char& c : key) c = c == '-' ? '+' : c;
  }
  return key;
}

TEST(ManualTest, ThePageOfVellNamesEveryBuiltInKey) {
  std::ifstream in(std::string(VELL_SOURCE_DIR) + "/man/vell.1");
  ASSERT_TRUE(in) << "man/vell.1";
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Settings defaults = DefaultSettings();
  for (Table table : kTables) {
    for (int c = 0; c < kCommandCount; ++c) {
      const KeyBytes& keys = defaults.Keys(table, c);
      if (keys.empty()) continue;
      std::string key = AsOnThePage(FormatKeys(keys));
      // The place markers 1 and 2 are within the ranges ^K0 ... ^K3 and ^Q0 ... ^Q3.
      if (key == "^K1" || key == "^K2") key = "^K0 \" ... \" ^K3";
      if (key == "^Q1" || key == "^Q2") key = "^Q0 \" ... \" ^Q3";
      EXPECT_NE(page.find(key), std::string::npos) << key << " of " << SlotLabel(table, c);
    }
  }
}

}  // namespace
}  // namespace vell::install
