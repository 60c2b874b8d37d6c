/*
 * Minimises by trial: each candidate is a copy of the session with something cut out, and it
 * replaces the session if the predicate still reports failure. Chunks of keys go first, halved
 * from a whole run down to one key, then single text lines. Rounds repeat until one removes
 * nothing, since a shorter text can make more keys removable.
 */
#include "support/session_shrinker.h"

#include <algorithm>

#include "support/window_model.h"

namespace vell::test {

std::string Joined(const std::vector<std::string>& keys) {
  std::string s;
  for (const std::string& k : keys) s += k;
  return s;
}

Shrunk Shrink(Session s, std::chrono::steady_clock::time_point deadline,
              const std::function<bool(const Session&)>& fails) {
  const auto late = [&] { return std::chrono::steady_clock::now() >= deadline; };
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t run = 0; run < s.runs.size(); ++run) {
      for (size_t chunk = s.runs[run].size(); chunk > 0; chunk /= 2) {
        for (size_t i = 0; i + chunk <= s.runs[run].size();) {
          if (late()) return {s, false};
          Session t = s;
          auto& keys = t.runs[run];
          keys.erase(keys.begin() + static_cast<long>(i), keys.begin() + static_cast<long>(i + chunk));
          if (fails(t)) {
            s = t;
            progress = true;
          } else {
            // Advances after a rejected cut alone; after an accepted one the following keys have
            // moved down to i.
            i += chunk;
          }
        }
      }
    }
    std::vector<std::string> lines = SplitLines(s.text);
    for (size_t i = 0; i < lines.size() && lines.size() > 1;) {
      if (late()) return {s, false};
      std::vector<std::string> fewer = lines;
      fewer.erase(fewer.begin() + static_cast<long>(i));
      Session t = s;
      t.text.clear();
      for (size_t k = 0; k < fewer.size(); ++k) t.text += fewer[k] + (k + 1 < fewer.size() ? "\n" : "");
      // Keeps the block inside the shortened text: an end of 30 over 12 remaining bytes becomes
      // 12.
      t.blockBegin = std::min<uint16_t>(t.blockBegin, static_cast<uint16_t>(t.text.size()));
      t.blockEnd = std::min<uint16_t>(t.blockEnd, static_cast<uint16_t>(t.text.size()));
      if (fails(t)) {
        s = t;
        lines = fewer;
        progress = true;
      } else {
        ++i;
      }
    }
  }
  return {s, true};
}

}  // namespace vell::test
