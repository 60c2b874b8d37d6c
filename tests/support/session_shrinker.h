// Randomised editing sessions as data, and the shrinker that makes a
// failing one small: fewer keys, then fewer text lines, while it still fails.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vell::test {

// A text with a marked block, and the runs of the editor over it, each a
// list of key tokens in the scripted host's notation.
struct Session {
  uint64_t seed = 0;
  std::string text;
  uint16_t blockBegin = 0;
  uint16_t blockEnd = 0;
  bool blockShown = false;
  std::vector<std::vector<std::string>> runs;  // key tokens of each run
};

// The key tokens as one script.
std::string Joined(const std::vector<std::string>& keys);

struct Shrunk {
  Session session;
  bool complete = true;  // false: the deadline came first
};

// Shrinks session `s`, for which `fails` holds: fewer keys, then fewer text
// lines, while `fails` still holds, until nothing more can go or the
// deadline passes.
Shrunk Shrink(Session s, std::chrono::steady_clock::time_point deadline,
              const std::function<bool(const Session&)>& fails);

}  // namespace vell::test
