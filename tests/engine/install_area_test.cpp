// The InstallationArea in the program image: found by its signature in the
// built executable, laid out with the default bindings, and patchable: a
// patched block changes the keys the editor obeys.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/install_area.h"
#include "platform/scripted_host.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

constexpr std::string_view kSignature = "TARVELONDRIKE INSTALLATION AREA,";

std::vector<uint8_t> ReadBinary(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<size_t> SignatureHits(const std::vector<uint8_t>& image) {
  std::vector<size_t> hits;
  const auto* begin = image.data();
  for (size_t at = 0; at + kSignature.size() <= image.size(); ++at) {
    if (std::memcmp(begin + at, kSignature.data(), kSignature.size()) == 0) hits.push_back(at);
  }
  return hits;
}

// The bytes of a key sequence written in the key notation ("" = no key).
std::vector<uint8_t> Sequence(std::string_view keys) {
  if (keys.empty()) return {1, 0xFF};
  std::vector<uint8_t> bytes{0};
  for (const platform::ScriptItem& item : platform::ParseScript(keys)) {
    const uint8_t character = static_cast<uint8_t>(item.value & 0xFF);
    if (character != 0) {
      bytes.push_back(character);
    } else {
      bytes.push_back(0x00);
      bytes.push_back(static_cast<uint8_t>(item.value >> 8));
    }
  }
  bytes[0] = static_cast<uint8_t>(bytes.size() - 1);
  return bytes;
}

struct DefaultKeys {
  const char* primary;
  const char* secondary;
};

// The default bindings by command index.
constexpr std::array<DefaultKeys, kCommandCount> kBindings = {{
    {"^M", "^M"},                 {"<Left>", "^S"},         {"<Right>", "^D"},
    {"<Ctrl-Left>", "^A"},        {"<Ctrl-Right>", "^F"},   {"<Up>", "^E"},
    {"<Down>", "^X"},             {"", "^W"},               {"", "^Z"},
    {"<PgUp>", "^R"},             {"<PgDn>", "^C"},         {"<Home>", "^Q^S"},
    {"<End>", "^Q^D"},            {"<Ctrl-Home>", "^Q^E"},  {"<Ctrl-End>", "^Q^X"},
    {"<Ctrl-PgUp>", "^Q^R"},      {"<Ctrl-PgDn>", "^Q^C"},  {"", ""},
    {"", ""},                     {"<Alt-E>", ""},          {"<Alt-X>", ""},
    {"", "^Q^B"},                 {"", "^Q^K"},             {"", "^Q^P"},
    {"", "^Q0"},                  {"", "^Q1"},              {"", "^Q2"},
    {"", "^Q3"},                  {"<Ins>", "^V"},          {"", "^N"},
    {"", "^Y"},                   {"", "^Q^Y"},             {"", "^T"},
    {"<Del>", "^G"},              {"^H", "^?"},             {"<F7>", "^K^B"},
    {"<F8>", "^K^K"},             {"", "^K^T"},             {"", "^K^H"},
    {"", "^K0"},                  {"", "^K1"},              {"", "^K2"},
    {"", "^K3"},                  {"", "^K^C"},             {"", "^K^V"},
    {"", "^K^Y"},                 {"", "^K^R"},             {"", "^K^W"},
    {"", ""},                     {"", "^K^P"},             {"", "^K^D"},
    {"", "^I"},                   {"", "^Q^I"},             {"", "^O^T"},
    {"", ""},                     {"", ""},                 {"", ""},
    {"", ""},                     {"", "^Q^L"},             {"", "^Q^F"},
    {"", "^Q^A"},                 {"", "^L"},               {"", "^P"},
}};

std::vector<uint8_t> ExpectedTable(bool primary) {
  std::vector<uint8_t> table;
  for (const DefaultKeys& keys : kBindings) {
    const std::vector<uint8_t> s = Sequence(primary ? keys.primary : keys.secondary);
    table.insert(table.end(), s.begin(), s.end());
  }
  table.resize(300, 0);
  return table;
}

std::vector<uint8_t> Bytes(const std::vector<uint8_t>& image, size_t at, size_t n) {
  return std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(at),
                              image.begin() + static_cast<std::ptrdiff_t>(at + n));
}

TEST(InstallAreaTest, TheProgramImageHoldsTheBlockOnceWithTheDefaultTables) {
  const std::vector<uint8_t> image = ReadBinary(VELL_BINARY);
  ASSERT_FALSE(image.empty()) << VELL_BINARY;
  const std::vector<size_t> hits = SignatureHits(image);
  ASSERT_EQ(hits.size(), 1u) << "an installation tool must find exactly one block";
  const size_t at = hits[0];
  ASSERT_LE(at + sizeof(InstallationArea), image.size());

  EXPECT_EQ(image[at + 32], 0x01);
  EXPECT_EQ(Bytes(image, at + 33, 300), ExpectedTable(true)) << "primary table";
  EXPECT_EQ(Bytes(image, at + 365, 300), ExpectedTable(false)) << "secondary table";

  const std::string_view punctuation = "<>,[].*+-/$:=(){}^#\\';";
  std::vector<uint8_t> delimiters(punctuation.begin(), punctuation.end());
  delimiters.insert(delimiters.end(), {0x09, ' ', 0x00});
  delimiters.resize(32, 'A');
  EXPECT_EQ(Bytes(image, at + 333, 32), delimiters);

  for (uint16_t i = 0; i < kCommandCount; ++i) {
    const uint16_t entry = static_cast<uint16_t>(image[at + 665 + 2 * i] | image[at + 666 + 2 * i] << 8);
    EXPECT_EQ(entry, i) << "dispatch entry " << i << " names the command's own handler";
  }
  EXPECT_EQ(Bytes(image, at + 791, 13), std::vector<uint8_t>(13, 0));
  EXPECT_EQ(DelimiterListOffset(), 333);
  EXPECT_EQ(BlankSetOffset(), 333 + 23) << "the blank set starts at the list's space";
}

// Puts the default block back after a test loaded a patched one.
class PatchedBlock : public ::testing::Test {
 protected:
  void SetUp() override { std::memcpy(&saved_, &installationArea, sizeof saved_); }
  void TearDown() override { std::memcpy(&installationArea, &saved_, sizeof saved_); }

 private:
  InstallationArea saved_;
};

TEST_F(PatchedBlock, PatchingTheImageRebindsACommand) {
  // An installation tool's work on a copy of the program: the secondary key
  // of EndEdit, ^K^D, becomes ^K^E.
  test::Harness h;
  const std::filesystem::path copy = h.HostPath("vell-patched");
  std::filesystem::copy_file(VELL_BINARY, copy);
  std::vector<uint8_t> image = ReadBinary(copy);
  const std::vector<size_t> hits = SignatureHits(image);
  ASSERT_EQ(hits.size(), 1u);
  uint8_t* secondary = image.data() + hits[0] + offsetof(InstallationArea, secondaryKeys);
  size_t pos = 0;
  for (int i = 0; i < kEndEdit; ++i) pos += 1u + secondary[pos];
  ASSERT_EQ(Bytes(image, hits[0] + 365 + pos, 3), Sequence("^K^D"));
  secondary[pos + 2] = 0x05;
  {
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }

  // The engine of the patched program reads its bindings from this block.
  const std::vector<uint8_t> patched = ReadBinary(copy);
  std::memcpy(&installationArea, patched.data() + SignatureHits(patched).at(0), sizeof(InstallationArea));

  EXPECT_EQ(h.Run("^K^E"), -1) << "the new key ends the run as ^K^D did";
  EXPECT_EQ(h.Run("^K^D^Kq"), 0) << "the old key does nothing now";
  EXPECT_EQ(h.Run("^Kd^K^Q"), 0);
}

}  // namespace
}  // namespace vell::engine
