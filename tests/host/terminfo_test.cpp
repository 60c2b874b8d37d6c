// Reading the string capabilities of compiled terminfo entries: an entry
// built here in both number formats, padding dropped, a capability absent or
// cancelled, bytes that are no entry, and the look-up by $TERMINFO; and
// what the host takes from an entry for its line-drawing runs.
#include "host/terminal_terminfo.h"

#include "host/terminal_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vell::platform::terminfo {
namespace {

void PutShort(std::string& bytes, int value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}

// A compiled entry named "t|test" with one boolean, one number and the
// string capabilities given by index (an empty string: cancelled, -2).
std::string Entry(bool wide, const std::vector<std::pair<int, std::string>>& strings) {
  const std::string names = "t|test";
  int count = 0;
  for (const auto& [index, value] : strings) count = std::max(count, index + 1);
  std::vector<int> offsets(static_cast<size_t>(count), -1);
  std::string table;
  for (const auto& [index, value] : strings) {
    if (value.empty()) {
      offsets[static_cast<size_t>(index)] = -2;
      continue;
    }
    offsets[static_cast<size_t>(index)] = static_cast<int>(table.size());
    table += value + '\0';
  }
  std::string bytes;
  PutShort(bytes, wide ? 01036 : 0432);
  PutShort(bytes, static_cast<int>(names.size() + 1));
  PutShort(bytes, 1);
  PutShort(bytes, 1);
  PutShort(bytes, count);
  PutShort(bytes, static_cast<int>(table.size()));
  bytes += names + '\0';
  bytes += '\1';                             // the boolean
  if (bytes.size() % 2 != 0) bytes += '\0';  // numbers start on an even byte
  bytes += wide ? std::string("\x50\0\0\0", 4) : std::string("\x50\0", 2);
  for (int offset : offsets) PutShort(bytes, offset);
  return bytes + table;
}

TEST(TerminfoTest, StringCapabilitiesOfBothFormats) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "32-bit numbers" : "16-bit numbers");
    const std::string entry = Entry(wide, {{kEnterCaMode, "\x1b[?1049h$<5>"}, {35, "x"}, {kExitCaMode, ""}});
    EXPECT_EQ(StringCapability(entry, kEnterCaMode), "\x1b[?1049h") << "padding dropped";
    EXPECT_EQ(StringCapability(entry, kExitCaMode), "") << "cancelled";
    EXPECT_EQ(StringCapability(entry, 3), "") << "absent";
    EXPECT_EQ(StringCapability(entry, 200), "") << "past the entry's strings";
  }
  EXPECT_EQ(StringCapability("not an entry at all", kEnterCaMode), std::nullopt);
  std::string cut = Entry(false, {{kEnterCaMode, "\x1b[?1049h"}});
  cut.resize(cut.size() - 4);
  EXPECT_EQ(StringCapability(cut, kEnterCaMode), std::nullopt) << "a table cut short";
}

TEST(TerminfoTest, EntriesAreFoundByTheirFirstLetterOrItsHexUnderTerminfo) {
  std::string dir = (std::filesystem::temp_directory_path() / "vell-terminfo-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  std::filesystem::create_directories(dir + "/v");
  std::filesystem::create_directories(dir + "/77");  // 'w' in hex, as macOS keeps them
  std::ofstream(dir + "/v/vt-test", std::ios::binary) << Entry(false, {{kEnterCaMode, "on"}});
  std::ofstream(dir + "/77/wt-test", std::ios::binary) << Entry(false, {{kEnterCaMode, "hex"}});
  const char* old = std::getenv("TERMINFO");
  const std::string saved = old ? old : "";
  ::setenv("TERMINFO", dir.c_str(), 1);
  EXPECT_EQ(StringCapability(FindEntry("vt-test").value_or(""), kEnterCaMode), "on");
  EXPECT_EQ(StringCapability(FindEntry("wt-test").value_or(""), kEnterCaMode), "hex");
  EXPECT_EQ(FindEntry("no-such-terminal-here"), std::nullopt);
  EXPECT_EQ(FindEntry("../v/vt-test"), std::nullopt) << "a name that leaves the directories";
  if (old) {
    ::setenv("TERMINFO", saved.c_str(), 1);
  } else {
    ::unsetenv("TERMINFO");
  }
  std::filesystem::remove_all(dir);
}

// The line-drawing set serves runs of box pieces under UTF-8 only where the
// entry designates it in G0 and draws every single-line piece by itself.
TEST(TerminfoTest, LineDrawingRunsNeedTheG0DesignationsAndTheBoxPieces) {
  const std::string pieces = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  const struct {
    const char* name;
    std::string on, off, pairs;
    bool runs;
  } cases[] = {
      {"xterm's", "\x1b(0", "\x1b(B", pieces, true},
      {"a shift to G1 (tmux, screen, the Linux console)", "\x0e", "\x0f", pieces, false},
      {"no cross among the pieces", "\x1b(0", "\x1b(B", "qqxxllkkmmjjttuuvvww", false},
      {"pieces drawn by others (rxvt's own map)", "\x1b(0", "\x1b(B", "qAxBllkkmmjjttuuvvwwnn", false},
      {"no acsc", "\x1b(0", "\x1b(B", "", false},
  };
  for (const auto& c : cases) {
    const std::string entry =
        Entry(false, {{kEnterAltCharsetMode, c.on}, {kExitAltCharsetMode, c.off}, {kAcsChars, c.pairs}});
    EXPECT_EQ(environment::SwitchesLineDrawingInG0(entry), c.runs) << c.name;
  }
  EXPECT_FALSE(environment::SwitchesLineDrawingInG0(std::nullopt)) << "no entry";
}

}  // namespace
}  // namespace vell::platform::terminfo
