// Whole host files as bytes, for the tests that read the built program: it
// is many megabytes in the sanitizers' build, where reading it a character
// at a time takes seconds, so it is read in one call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vell::test {

// The bytes of the file at `path`; none when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

}  // namespace vell::test
