// Seeded, deterministic fuzzing of the terminal's input decoder: streams of
// known keys, unknown sequences, text, pastes, the answers to the host's
// queries, control strings and mouse reports, cut into reads at random
// places; random bytes; sequences cut off by the quiet time; sequences far
// longer than any known one. Run under the sanitizers this also checks that
// no input reads or writes out of bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "host/scripted_host.h"
#include "host/terminal_input.h"

namespace vell::platform {
namespace {

std::string Shown(std::string_view bytes) {
  std::string shown;
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (b >= 0x20 && b < 0x7F) {
      shown += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    }
  }
  return shown;
}

std::string Describe(const std::deque<InputEvent>& events) {
  std::string text;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::Key) text += FormatKey(e.word);
    else text += "{" + std::to_string(static_cast<int>(e.kind)) + ":" + std::to_string(e.value) + ":" +
                 std::to_string(e.detail) + ":" + std::to_string(e.locks) + ":" + Shown(e.text) + "}";
  }
  return text;
}


// The decoder set up as the host sets it up on the terminal families.
enum class Family { Plain, KittyLocks, LinuxConsole };
TerminalInput MakeDecoder(Family setup) {
  TerminalInput input;
  if (setup == Family::KittyLocks) input.reportsLocks = true;
  if (setup == Family::LinuxConsole) input.heldModifiers = [] { return TerminalInput::kCtrl; };
  return input;
}

std::string DecodeAlone(std::string_view bytes, Family setup) {
  TerminalInput input = MakeDecoder(setup);
  input.Feed(bytes);
  input.Flush();
  return Describe(input.events);
}

// Sequences that are one key each, of every terminal family.
const std::vector<std::string> kKeySequences = {
    "\x1b[A", "\x1bOB", "\x1b[1;5D", "\x1b[1;5C", "\x1b[H", "\x1bOF", "\x1b[1;5H", "\x1b[5~",
    "\x1b[6;5~", "\x1b[2~", "\x1b[3~", "\x1b[1~", "\x1b[4~", "\x1b[7^", "\x1b[8$", "\x1bOd",
    "\x1b[c", "\x1bO5D", "\x1bOp", "\x1bOM", "\x1bOP", "\x1b[13~", "\x1b[[E", "\x1b[21;3~",
    "\x1b[1;2P", "\x1b[Z", "\x1b" "e", "\x1b" "0", "\x1b\x1b[11~", "\x1b[99;5u", "\x1b[27u",
    "\x1b[57399u", "\x1b[57423;5u", "\x1b[27;5;107~", "\x1b[1;65A", "\x1b[3;129~", "\x1b[24~",
    "\xe5", "\x7f", "\x08", "\r", "\t", "\x03", "\x1a", "\x11", "\x1c",
};

// Answers to what the host asks of the terminal.
const std::vector<std::string> kReplies = {
    "\x1b[?1u", "\x1b[?0u", "\x1b[?62;22c", "\x1b[?64;1;2;6;9;15;18;21;22c", "\x1b[?2026;2$y",
    "\x1b[?2026;0$y", "\x1b[12;40R", "\x1b[>0;276;0c",
};

// Control strings and mouse reports: dropped whole.
const std::vector<std::string> kDropped = {
    "\x1b]11;rgb:ffff/ffff/ffff\x07", "\x1b]52;c;YWJj\x1b\\", "\x1bP1$r0m\x1b\\", "\x1b_Gi=1;OK\x1b\\",
    "\x1b^pm\x07", "\x1bXsos\x1b\\", "\x9d" "0;t\x9c", "\xc2\x9d" "0;t\xc2\x9c", "\x1b[M !!",
    "\x1b[M\xff\xff\xff", "\x1b[<0;1;1M", "\x1b[<0;1;1m", "\x1b[32;1;1M",
};

const std::string kLowerFinals = "efghijklmnopqrstvwxyz`{|}";
const std::string kUpperFinals = "EGIJKLNOTUVWXY\\]_";

struct Token {
  std::string bytes;
  std::string expected;
  bool waitsForQuiet = false;  // complete only once the input goes quiet
};

class TokenMaker {
 public:
  TokenMaker(uint32_t seed, Family setup) : random_(seed), setup_(setup) {}

  Token Next() {
    switch (Pick(10)) {
      case 0: case 1: return Alone(kKeySequences[Pick(kKeySequences.size())]);
      case 2: return Alone(kReplies[Pick(kReplies.size())]);
      case 3: return Unknown();
      case 4: return Text();
      case 5: return Paste();
      case 6: return {"\x1b", "<Esc>", true};
      case 7: return Utf8();
      case 8: return Alone(kDropped[Pick(kDropped.size())]);
      default: return Alone(std::string(1, static_cast<char>(0x20 + Pick(0x5F))));
    }
  }

 private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
  Token Alone(std::string bytes) {
    std::string expected = DecodeAlone(bytes, setup_);
    // A lone 8-bit byte may begin a UTF-8 character: a meta key once quiet.
    const bool lead = bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) >= 0xC2;
    return {std::move(bytes), std::move(expected), lead};
  }

  // A well-formed sequence that no terminal key sends: dropped whole.
  Token Unknown() {
    std::string s = "\x1b[";
    if (Pick(5) == 0) {
      s = "\x1bO";
      if (Pick(2)) s += static_cast<char>('1' + Pick(8));
      s += Pick(2) ? "efghiz"[Pick(6)] : "EGIJKLNTUVWZ"[Pick(12)];
      return {s, ""};
    }
    if (Pick(3) == 0) s += "<=>?"[Pick(4)];
    const size_t length = Pick(3) == 0 ? Pick(80) : Pick(8);  // some longer than any key
    for (size_t i = 0; i < length; ++i) s += "0123456789;:"[Pick(12)];
    if (Pick(3) == 0) {
      s += " !\"#%&'()*+,-./"[Pick(15)];
    } else if (Pick(3) == 0 && s.find(';') != std::string::npos) {
      s += '$';  // the form of a mode report, with a final that is none
      s += kUpperFinals[Pick(kUpperFinals.size())];
      return {s, ""};
    }
    s += Pick(2) ? kLowerFinals[Pick(kLowerFinals.size())] : kUpperFinals[Pick(kUpperFinals.size())];
    return {s, ""};
  }

  Token Text() {
    std::string s;
    for (size_t n = 1 + Pick(6); n > 0; --n) s += static_cast<char>(0x20 + Pick(0x5F));
    return Alone(s);
  }

  Token Utf8() {
    static const char* const kChars[] = {"\xc3\xa9", "\xc3\x9c", "\xe2\x94\x80", "\xe2\x82\xac",
                                         "\xc2\xa0", "\xf0\x9f\x98\x80", "\xe2\x98\xba"};
    return Alone(kChars[Pick(std::size(kChars))]);
  }

  // Pasted text with line ends, control bytes, UTF-8, escapes and near-end markers.
  Token Paste() {
    static const char* const kPieces[] = {"a", "Z", " ", "\r", "\n", "\r\n", "\t", "\x03", "\x0b",
                                          "\x7f", "\xc3\xa9", "\xe2\x94", "\x1b[A", "\x1b[20",
                                          "\x1b[201", "\x1b[200~", "\x1bx", "\x1b\x1b"};
    std::string s = "\x1b[200~";
    for (size_t n = Pick(12); n > 0; --n) s += kPieces[Pick(std::size(kPieces))];
    s += "\x1b[201~";
    TerminalInput input = MakeDecoder(setup_);
    input.Feed(s);
    // All of it is text, one event, and no key.
    for (const InputEvent& e : input.events) {
      EXPECT_TRUE(e.kind == InputEvent::Kind::Paste || e.kind == InputEvent::Kind::Unshowable)
          << "a key came out of the paste " << Shown(s) << ": " << Describe(input.events);
    }
    return Alone(s);
  }

  std::mt19937 random_;
  Family setup_;
};

TEST(DecoderFuzzTest, EveryKnownSequenceIsExactlyOneKeyWord) {
  for (const std::string& bytes : kKeySequences) {
    TerminalInput input;
    input.Feed(bytes);
    input.Flush();
    ASSERT_EQ(input.events.size(), 1u) << Shown(bytes) << " -> " << Describe(input.events);
    EXPECT_TRUE(input.events[0].kind == InputEvent::Kind::Key ||
                input.events[0].kind == InputEvent::Kind::ToggleScrollLock)
        << Shown(bytes);
  }
}

// Streams of tokens, each token cut into reads at random places: the stream
// decodes as its tokens do alone, an unknown sequence leaves nothing, and
// the decoder waits for nothing after a complete token.
TEST(DecoderFuzzTest, TokenStreamsCutAnywhereDecodeAsEachTokenAlone) {
  for (Family setup : {Family::Plain, Family::KittyLocks, Family::LinuxConsole}) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      TokenMaker maker(seed * 3 + static_cast<uint32_t>(setup), setup);
      std::mt19937 cuts(seed);
      TerminalInput input = MakeDecoder(setup);
      std::string expected, fed;
      for (int t = 0; t < 60; ++t) {
        const Token token = maker.Next();
        expected += token.expected;
        fed += token.bytes;
        size_t at = 0;
        while (at < token.bytes.size()) {
          const size_t n = std::min<size_t>(token.bytes.size() - at, 1 + cuts() % 4);
          input.Feed(std::string_view(token.bytes).substr(at, n));
          at += n;
        }
        if (token.waitsForQuiet) {
          input.Flush();
        } else {
          ASSERT_FALSE(input.Pending() || input.InPaste()) << "after " << Shown(token.bytes);
          if (cuts() % 4 == 0) input.Flush();
        }
      }
      ASSERT_EQ(Describe(input.events), expected)
          << "setup " << static_cast<int>(setup) << ", seed " << seed << ", input " << Shown(fed);
    }
  }
}

// The input going quiet in the middle of a key's sequence or of a character:
// what was read so far gives no key (but an ESC alone is Esc, ESC O alone
// Alt+O, a lone 8-bit byte an Alt key), and the decoder is ready again.
TEST(DecoderFuzzTest, ASequenceCutByTheQuietTimeTypesNothingOfIt) {
  std::vector<std::string> cut = kKeySequences;
  cut.insert(cut.end(), kReplies.begin(), kReplies.end());
  for (const char* utf8 : {"\xc3\xa9", "\xe2\x94\x80", "\xf0\x9f\x98\x80"}) cut.emplace_back(utf8);
  for (const std::string& bytes : cut) {
    for (size_t k = 1; k < bytes.size(); ++k) {
      TerminalInput input;
      input.Feed(std::string_view(bytes).substr(0, k));
      input.Flush();
      const std::string prefix = bytes.substr(0, k);
      for (const InputEvent& e : input.events) {
        EXPECT_TRUE(e.word == keys::kEsc || prefix == "\x1bO" || k == 1)
            << Shown(prefix) << " of " << Shown(bytes) << " gave " << Describe(input.events);
      }
      EXPECT_LE(input.events.size(), 2u) << Shown(prefix);
      EXPECT_FALSE(input.Pending());
      input.events.clear();
      input.Feed("\x1b[1;5D");
      EXPECT_EQ(Describe(input.events), "<Ctrl-Left>") << "after " << Shown(bytes.substr(0, k));
    }
  }
}

// Random bytes, weighted towards the bytes sequences are made of, in random
// reads with random quiet times: no crash, events in proportion to the
// bytes, and once a paste end and a quiet time have passed every key
// decodes exactly again.
TEST(DecoderFuzzTest, RandomBytesNeverUpsetTheDecoderForLong) {
  const std::string alphabet = std::string("\x1b\x1b\x1b[[[O;;0123456789:?<>$~^@uABCDHFPQRSZy c") +
                               "\xc3\xe2\xf0\x80\x94\xa9\xff\r\n\t\x7f\x03" + std::string(1, '\0');
  for (Family setup : {Family::Plain, Family::KittyLocks, Family::LinuxConsole}) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      std::mt19937 random(seed);
      TerminalInput input = MakeDecoder(setup);
      size_t bytes = 0, quiet = 0;
      for (int read = 0; read < 40; ++read) {
        std::string chunk;
        for (size_t n = random() % 24; n > 0; --n) {
          chunk += random() % 8 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        }
        if (random() % 6 == 0) chunk += random() % 2 ? "\x1b[200~" : "\x1b[201~";
        input.Feed(chunk);
        bytes += chunk.size();
        if (random() % 3 == 0) {
          input.Flush();
          ++quiet;
        }
      }
      ASSERT_LE(input.events.size(), 2 * (bytes + quiet)) << "seed " << seed;
      input.Feed("\x1b[201~");
      input.Flush();
      input.events.clear();
      for (const std::string& key : kKeySequences) {
        input.Feed(key);
        input.Flush();
        ASSERT_EQ(Describe(input.events), DecodeAlone(key, setup)) << "seed " << seed << ", " << Shown(key);
        input.events.clear();
      }
    }
  }
}

// A sequence longer than any known one is not kept: whatever its length it
// is dropped whole at its end or when the input goes quiet, and numbers too
// large for any parameter are no key.
TEST(DecoderFuzzTest, OverlongSequencesAreDroppedWhole) {
  struct Case {
    std::string bytes;
    bool quietAtEnd;
  };
  const std::vector<Case> cases = {
      {"\x1b[" + std::string(100000, '1') + "A", false},
      {"\x1b[" + std::string(100000, ';') + "~", false},
      {"\x1b[?" + std::string(50000, '9') + "u", false},
      {"\x1b[1" + std::string(50000, '!') + "p", false},
      {"\x1bO" + std::string(50000, '5') + "A", false},
      {"\x1b[" + std::string(100000, '7'), true},
      {"\x1b[99999999999999999999A", false},
      {"\x1b[1;99999999999999999999D", false},
      {"\x1b[4294967297;5D", false},
      {"\x1b[99999999999u", false},
      {"\x1b[27;5;99999999999~", false},
      {"\x1b[?99999999999;2$y", false},
  };
  for (const Case& c : cases) {
    TerminalInput input;
    input.Feed(c.bytes);
    if (c.quietAtEnd) input.Flush();
    input.Feed("x");
    input.Flush();
    EXPECT_EQ(Describe(input.events), "x") << Shown(c.bytes.substr(0, 40));
  }
}

}  // namespace
}  // namespace vell::platform
