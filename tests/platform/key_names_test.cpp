// The table of key names: each name stands for one key and each key has one
// name, so that what a notation prints reads back as the same key.
#include "platform/key_names.h"

#include <gtest/gtest.h>

#include "platform/ascii.h"

namespace vell::platform {
namespace {

TEST(KeyNamesTest, EveryNameAndEveryKeyOnce) {
  const std::vector<KeyName>& names = KeyNames();
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = i + 1; j < names.size(); ++j) {
      EXPECT_FALSE(ascii::EqualIgnoringCase(names[i].name, names[j].name)) << names[i].name << ", " << names[j].name;
      EXPECT_NE(names[i].word, names[j].word) << names[i].name << ", " << names[j].name;
    }
  }
}

}  // namespace
}  // namespace vell::platform
