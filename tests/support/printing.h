// Readable forms of screen attributes and terminal output for the messages
// of test failures: colours by name rather than as attribute bytes or SGR
// sequences. Each form is one-to-one, so that comparing the forms compares
// the values, and a failed comparison prints the names.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vell::test {

// "1Fh white on blue", "70h black on light grey", "9Fh white on blue, blinking".
std::string AttributeName(uint8_t attribute);

// A row of attributes as runs: "0-5 17h light grey on blue; 6-79 70h ...".
std::string Attrs(const std::vector<uint8_t>& attributes);

// Terminal output with every SGR sequence as its names ("{reset, white, on
// blue}"), other escape sequences as <ESC[...>, and every byte outside
// printable ASCII (and '<', '{') as <XX>.
std::string TerminalText(std::string_view bytes);

// For EXPECT_PRED_FORMAT2: two attributes, printed by name when they differ.
::testing::AssertionResult SameAttribute(const char* actualText, const char* expectedText, uint8_t actual,
                                         uint8_t expected);

}  // namespace vell::test

#define EXPECT_ATTRIBUTE_EQ(actual, expected) EXPECT_PRED_FORMAT2(::vell::test::SameAttribute, actual, expected)
#define ASSERT_ATTRIBUTE_EQ(actual, expected) ASSERT_PRED_FORMAT2(::vell::test::SameAttribute, actual, expected)
