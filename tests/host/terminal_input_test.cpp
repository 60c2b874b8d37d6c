// The terminal's input decoder: byte sequences of the common terminals in,
// BIOS key words (in the key notation of the scripted host) and host events
// out.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/memory_map.h"
#include "host/scripted_host.h"
#include "host/terminal_input.h"

namespace vell::platform {
namespace {

// The events as text: keys in the key notation, host events in braces.
std::string Describe(const std::deque<InputEvent>& events) {
  std::string text;
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::Kind::Key:
        text += FormatKey(e.word);
        break;
      case InputEvent::Kind::ToggleScrollLock:
        text += "{ScrollLock}";
        break;
      case InputEvent::Kind::LockState:
        text += "{locks:";
        text += (e.locks & shift::kCapsLock) ? "C" : "";
        text += (e.locks & shift::kNumLock) ? "N" : "";
        text += "}";
        break;
      case InputEvent::Kind::KeyboardFlags:
        text += "{flags:" + std::to_string(e.value) + "}";
        break;
      case InputEvent::Kind::DeviceAttributes:
        text += "{DA}";
        break;
      case InputEvent::Kind::ModeReport:
        text += "{mode:" + std::to_string(e.value) + "=" + std::to_string(e.detail) + "}";
        break;
      case InputEvent::Kind::Unshowable:
        text += "{unshowable}";
        break;
      case InputEvent::Kind::Paste:
        text += "{paste:";
        for (const char c : e.text) {
          const auto b = static_cast<uint8_t>(c);
          static const char kHex[] = "0123456789ABCDEF";
          text += b >= 0x20 && b < 0x7F ? std::string(1, c) : std::string("<") + kHex[b >> 4] + kHex[b & 15] + ">";
        }
        text += "}";
        break;
    }
  }
  return text;
}

// Feeds the bytes, then lets the input go quiet.
std::string Decode(std::string_view bytes, TerminalInput input = {}) {
  input.Feed(bytes);
  input.Flush();
  return Describe(input.events);
}

struct Case {
  const char* bytes;
  const char* keys;
};

void ExpectTable(const std::vector<Case>& cases, const TerminalInput& setup = {}) {
  for (const Case& c : cases) {
    std::string shown;
    for (char ch : std::string_view(c.bytes)) {
      if (ch == '\x1b') shown += "ESC";
      else if (static_cast<uint8_t>(ch) < 0x20 || static_cast<uint8_t>(ch) >= 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<uint8_t>(ch));
        shown += hex;
      } else shown += ch;
    }
    EXPECT_EQ(Decode(c.bytes, setup), c.keys) << "input: " << shown;
  }
}

TEST(TerminalInputTest, CursorKeysOfEveryTerminalFamily) {
  ExpectTable({
      // xterm, normal and application cursor mode, with modifier parameters
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "<Up><Down><Right><Left>"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "<Up><Down><Right><Left>"},
      {"\x1b[1;5D\x1b[1;5C", "<Ctrl-Left><Ctrl-Right>"},
      {"\x1b[1;2A\x1b[1;6D", "<Up><Ctrl-Left>"},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", "<Home><End><Home><End>"},
      {"\x1b[1;5H\x1b[1;5F", "<Ctrl-Home><Ctrl-End>"},
      {"\x1b[5~\x1b[6~\x1b[5;5~\x1b[6;5~", "<PgUp><PgDn><Ctrl-PgUp><Ctrl-PgDn>"},
      {"\x1b[2~\x1b[3~\x1b[3;2~", "<Ins><Del><Del>"},
      // tmux and screen: Home and End as CSI 1~ and CSI 4~; Linux console the same
      {"\x1b[1~\x1b[4~\x1b[1;5~\x1b[4;5~", "<Home><End><Ctrl-Home><Ctrl-End>"},
      // rxvt: 7~ and 8~, suffixes $ (Shift), ^ (Ctrl), @ (Ctrl+Shift); ESC O a..d
      {"\x1b[7~\x1b[8~\x1b[7^\x1b[8^", "<Home><End><Ctrl-Home><Ctrl-End>"},
      {"\x1b[5^\x1b[6@\x1b[2$", "<Ctrl-PgUp><Ctrl-PgDn><Ins>"},
      {"\x1bOd\x1bOc\x1b[a\x1b[d", "<Ctrl-Left><Ctrl-Right><Up><Left>"},
      // old xterm: modifier as the SS3 parameter
      {"\x1bO5D", "<Ctrl-Left>"},
      // the keypad left in application mode by an earlier program
      {"\x1bOp\x1bOy\x1bOj\x1bOn\x1bOX\x1bOM", "09*.=<Enter>"},
  });
}

TEST(TerminalInputTest, FunctionKeys) {
  ExpectTable({
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "<F1><F2><F3><F4>"},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "<F1><F2><F3><F4><F5>"},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "<F1><F2><F3><F4><F5>"},  // Linux console
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "<F6><F7><F8><F9><F10>"},
      {"\x1b[P\x1b[Q\x1b[S", "<F1><F2><F4>"},  // kitty's CSI forms
      // Shift, Ctrl and Alt with function keys have their own scan codes.
      {"\x1b[1;2P", "<?5400h>"},
      {"\x1b[11^\x1b[1;5Q", "<?5E00h><?5F00h>"},
      {"\x1b[21;3~", "<?7100h>"},
      // F11 is a key that keyboard service 00h never delivers; F12 is the
      // host's Scroll Lock key.
      {"\x1b[23~", ""},
      {"\x1b[24~\x1b[24;2~", "{ScrollLock}{ScrollLock}"},
  });
}

TEST(TerminalInputTest, ControlKeysAndTheKeysThatSendControlBytes) {
  ExpectTable({
      {"\x03\x1a\x13\x11\x16\x0f\x0b\x10", "^C^Z^S^Q^V^O^K^P"},
      {"\x1c\x1d\x1e\x1f", "^\\^]^^^_"},
      {"\r", "<Enter>"},
      {"\n", "^J"},
      {"\t", "<Tab>"},
      {"\x7f\x08", "<Backspace><Backspace>"},
      {"\x1b[Z", "<?0F00h>"},  // Shift+Tab
  });
  EXPECT_EQ(Decode(std::string_view("\0", 1)), "^@");
}

TEST(TerminalInputTest, AltAsEscPrefixAndAsMeta) {
  ExpectTable({
      {"\x1b" "e\x1bx\x1b" "E", "<Alt-E><Alt-X><Alt-E>"},
      {"\xe5\xf8", "<Alt-E><Alt-X>"},  // 8-bit meta
      {"\x1b" "1\x1b" "0\x1b-", "<?7800h><?8100h><?8200h>"},
      {"\x1b/", ""},  // Alt with a key that has no Alt form
      // a meta byte that begins UTF-8 but is not followed by it
      {"\xe1x", "<Alt-A>x"},
      {"\xe1", "<Alt-A>"},
  });
}

TEST(TerminalInputTest, EscAloneWaitsForTheInputToGoQuiet) {
  TerminalInput input;
  input.Feed("\x1b");
  EXPECT_TRUE(input.Pending());
  EXPECT_EQ(Describe(input.events), "") << "a lone ESC may begin a sequence";
  input.Feed("[");
  input.Feed("1;5");
  input.Feed("D");
  EXPECT_EQ(Describe(input.events), "<Ctrl-Left>") << "a sequence split over reads";
  EXPECT_FALSE(input.Pending());
  input.Feed("\x1b");
  input.Flush();
  EXPECT_EQ(Describe(input.events), "<Ctrl-Left><Esc>");

  ExpectTable({
      {"\x1b\x1b", "<Esc><Esc>"},
      {"\x1b\x0b", "<Esc>^K"},  // Esc followed at once by a control key
      // rxvt's Alt with a function key: ESC before the key's sequence
      {"\x1b\x1b[11~", "<?6800h>"},
      // Esc typed just before a cursor or editing key, both in one read (an
      // ESC prefix there would be Alt, which those keys lack here)
      {"\x1b\x1b[A", "<Esc><Up>"},
      {"\x1b\x1bOB\x1b\x1b[3~", "<Esc><Down><Esc><Del>"},
      {"\x1b[1;3A", ""},  // Alt+Up sent as Alt: service 10h only
      {"\x1b[", ""},
  });
}

TEST(TerminalInputTest, UnknownSequencesAreDroppedWhole) {
  ExpectTable({
      {"\x1b[99~a", "a"},
      {"\x1b[1;5Xb", "b"},
      {"\x1b[12;40Rc", "c"},  // a cursor position report
      {"\x1b[?1;2;3zd", "d"},
      {"\x1b[>0;276;0ce", "e"},
      {"\x1b[<0;10;5Mf", "f"},   // a mouse report
      {"\x1bOzg", "g"},
      {"\x1b[2;5~\x1b[1;5A\x1b[1;3D", ""},  // Ctrl+Ins, Ctrl+Up, Alt+Left: service 10h only
      {"\x1b[1111111111111111111111111111111111111111111111111111111111111~h", "h"},
      {"\x1b[1\x03", "^C"},  // a control byte ends the sequence and counts
      // numbers too large for any parameter
      {"\x1b[99999999999999999999Ai", "i"},
      {"\x1b[1111111111111111111111111111111111111111;1$rk", "k"},
      {"\x1bO99999999999999999999Dj", "j"},
  });
}

TEST(TerminalInputTest, TextInUtf8BecomesTheCp437Character) {
  ExpectTable({
      {"\xc3\xa9\xc3\x9c\xe2\x94\x80", "<0x82><0x9A><0xC4>"},  // é Ü ─
      {"\xe2\x82\xac", "{unshowable}"},                        // € is not in CP437: told, for a beep
      {"\xc2\xa0", "<0xFF>"},
      {"\xed\xa0\x80", ""},  // a surrogate
      // a character cut short after its first continuation byte is no Alt key
      {"\xe2\x94x", "x"},
      {"\xf0\x9f\x98", ""},
  });
}

TEST(TerminalInputTest, KittyAndModifyOtherKeysForms) {
  ExpectTable({
      {"\x1b[99;5u\x1b[107;5u\x1b[75;6u", "^C^K^K"},
      {"\x1b[101;3u\x1b[120;4u", "<Alt-E><Alt-X>"},
      {"\x1b[27u\x1b[13u\x1b[9u\x1b[127u", "<Esc><Enter><Tab><Backspace>"},
      {"\x1b[127;5u\x1b[13;5u", "^?<?1C0Ah>"},
      {"\x1b[97;2u\x1b[57414u", "A<Enter>"},
      // the keypad: digits and operators, and its cursor keys with Num Lock off
      {"\x1b[57399u\x1b[57408u\x1b[57409u\x1b[57413u\x1b[57416u", "09.+,"},
      {"\x1b[57417u\x1b[57423;5u\x1b[57426u\x1b[57427u", "<Left><Ctrl-Home><Del>"},
      {"\x1b[97;3:3u", ""},  // a key release
      {"\x1b[27;5;107~\x1b[27;2;65~", "^KA"},
      // Lock bits (Caps 64, Num 128) never change which key it is.
      {"\x1b[99;69u\x1b[1;65A\x1b[1;197D\x1b[3;129~", "^C<Up><Ctrl-Left><Del>"},
      {"\x1b[57358u", ""},  // the Caps Lock key itself
  });
}

TEST(TerminalInputTest, LockStateComesWithEachKeyOnceTheTerminalReportsLocks) {
  TerminalInput kitty;
  kitty.reportsLocks = true;
  ExpectTable(
      {
          {"\x1b[1;65A", "{locks:C}<Up>"},
          {"\x1bO65z\x1b[1;65z", ""},  // an unknown sequence's number is no lock state
          {"\x1b[99;133u", "{locks:N}^C"},
          {"\x1b[A", "{locks:}<Up>"},
          {"a", "a"},  // text carries no lock state
      },
      kitty);
}

TEST(TerminalInputTest, LinuxConsoleModifiersComeFromTheHeldKeys) {
  TerminalInput console;
  console.heldModifiers = [] { return TerminalInput::kCtrl; };
  ExpectTable(
      {
          {"\x1b[D\x1b[C\x1b[1~\x1b[4~", "<Ctrl-Left><Ctrl-Right><Ctrl-Home><Ctrl-End>"},
          {"\x1b[5~\x1b[6~\x1b[[A", "<Ctrl-PgUp><Ctrl-PgDn><?5E00h>"},
          {"\x1b[1;2D", "<Left>"},  // an explicit parameter wins
          {"x\x03", "x^C"},
      },
      console);
}

// A paste arrives whole, as text: each line end one CR (CR LF, CR and LF
// alike), tabs and the other control bytes as they are, characters in the
// PC set; one the PC set lacks is told; keys after it are keys.
TEST(TerminalInputTest, BracketedPasteArrivesAsText) {
  ExpectTable({
      {"\x1b[200~ab\r\ncd\ne\rf\x1b[201~", "{paste:ab<0D>cd<0D>e<0D>f}"},
      {"\x1b[200~\x03\x0b\x11q\tx\x1b[201~", "{paste:<03><0B><11>q<09>x}"},
      {"\x1b[200~\xc3\xa9\x1b[201~\x03", "{paste:<82>}^C"},
      {"\x1b[200~a\xe2\x82\xac" "b\x1b[201~", "{unshowable}{paste:ab}"},
      {"\x1b[200~\x1b[A\x1b[201~", "{paste:[A}"},  // an escape inside is no key
      {"\x1b[200~\x1b[201~x", "x"},                // nothing pasted
  });
  TerminalInput split;
  split.Feed("\x1b[200~x\x1b[20");
  split.Flush();
  EXPECT_TRUE(split.InPaste()) << "a quiet input does not end a paste";
  split.Feed("1~y");
  EXPECT_EQ(Describe(split.events), "{paste:x}y");
}

// Answers to other programs' queries and the terminal's own notices: each
// is dropped whole, and the key after it counts.
TEST(TerminalInputTest, ControlStringsAreDroppedWhole) {
  ExpectTable({
      {"\x1b]11;rgb:ffff/ffff/dddd\x07" "a", "a"},           // OSC ended by BEL
      {"\x1b]52;c;aGVsbG8=\x1b\\b", "b"},                // OSC ended by ST
      {"\x1bP1$r0;1m\x1b\\c", "c"},                      // DCS (DECRQSS answer)
      {"\x1bP>|xterm(388)\x1b\\d", "d"},                 // DCS (XTVERSION)
      {"\x1b_Gi=1;OK\x1b\\e", "e"},                      // APC (kitty graphics)
      {"\x1b^private\x07" "f", "f"},                         // PM
      {"\x1bXstart of string\x1b\\g", "g"},              // SOS
      {"\x1b]0;a title with \xc3\xa9 and ^K^D\x07h", "h"},  // a body of any bytes
      {"\x1b]2;\x0b\x04\r\n\x1b\\i", "i"},              // control bytes inside too
      // 8-bit C1 introducers end at BEL, ESC \ or ST (9Ch) ...
      {"\x9d" "0;title\x9cj", "j"},
      {"\x90" "1$r\x1b\\k", "k"},
      {"\x9f" "apc\x07l", "l"},
      // ... and in UTF-8 at the encoded ST; a 9Ch inside a UTF-8 character
      // of a 7-bit string is text (U+271C is E2 9C 9C).
      {"\xc2\x9d" "0;t\xc2\x9cm", "m"},
      {"\x1b]0;\xe2\x9c\x9c\x07n", "n"},
      // An ESC that is no ST ends the string and begins the next key.
      {"\x1b]0;title\x1b[A", "<Up>"},
      {"\x1bPxyz\x1b" "e", "<Alt-E>"},
  });
}

// ESC P and ESC X are also Alt with P and X: so they are when nothing of a
// string came after them before the input went quiet or another key began.
TEST(TerminalInputTest, EscPAndEscXWithoutABodyAreAltKeys) {
  ExpectTable({
      {"\x1bP", "<Alt-P>"},
      {"\x1bX", "<Alt-X>"},
      {"\x1bX\x1bX", "<Alt-X><Alt-X>"},
      {"\x1bP\x1b[B", "<Alt-P><Down>"},
      {"\x1bX\x1b", "<Alt-X><Esc>"},
      {"\x1b]", ""},       // Alt with ] has no key word
      {"\x1bPabc", ""},    // a string cut off by the quiet time: dropped
      {"\x1b]0;t\x1b", ""},  // cut off in its ST
  });
}

TEST(TerminalInputTest, MouseReportsAreDroppedWhole) {
  ExpectTable({
      {"\x1b[M !!a", "a"},                     // X10: button, column, row
      {"\x1b[M#\xff\x7f" "b", "b"},            // coordinates beyond 7 bits
      {"\x1b[M`<<c", "c"},                     // a wheel report
      {"\x1b[<0;10;5Md\x1b[<0;10;5me", "de"},  // SGR press and release
      {"\x1b[<64;200;100Mf", "f"},
      {"\x1b[32;10;5Mg", "g"},                 // urxvt
      {"\x1b\x1b[M !!h", "h"},                 // after an ESC prefix
      {"\x1b[M !\x0b", "^K"},                  // cut short by a control key
      {"\x1b[M !", ""},                        // cut short by the quiet time
  });
}

// A string or a report cut into reads anywhere, and arriving while the
// decoder is in the middle of something else.
TEST(TerminalInputTest, StringsAndReportsCutAcrossReads) {
  const std::vector<std::string> inputs = {
      "\x1b]11;rgb:0000/0000/0000\x1b\\", "\x1bP>|VTE(7600)\x1b\\", "\x1b_Gi=31;OK\x1b\\",
      "\x9d" "0;x\x9c", "\xc2\x9d" "0;x\xc2\x9c", "\x1b[M !!", "\x1b[<35;80;25M",
  };
  // Before it: nothing, or a key's sequence that it cuts short.
  for (const char* before : {"", "\x1b[1;", "\x1bO"}) {
    for (const std::string& report : inputs) {
      for (size_t cut = 1; cut < report.size(); ++cut) {
        TerminalInput input;
        input.Feed(before);
        input.Feed(report.substr(0, cut));
        input.Feed(report.substr(cut));
        input.Feed("z");
        input.Flush();
        EXPECT_EQ(Describe(input.events), "z")
            << "after " << std::string_view(before).size() << " bytes, cut after " << cut << " of " << report.size();
      }
    }
  }
  ExpectTable({
      {"\x1b\x1b]0;t\x07x", "<Esc>x"},  // after a lone ESC
      {"\x1b[1;\x1b]0;t\x07x", "x"},    // in a sequence
      {"\x1bO\x1b[M !!x", "x"},
      {"\x1b[200~a\x1b]0;t\x07" "b\x1b[201~", "{paste:a]0;t<07>b}"},  // in a paste it is pasted text
  });
}

// A paste whose end marker never came: after the host's pause the keys are
// keys again; what was held of a marker or a character goes.
TEST(TerminalInputTest, EndPasteLeavesPasteMode) {
  for (const char* held : {"", "\x1b", "\x1b[20", "\xe2\x94"}) {
    TerminalInput input;
    input.Feed("\x1b[200~ab");
    input.Feed(held);
    input.Flush();
    EXPECT_TRUE(input.InPaste());
    input.EndPaste();
    EXPECT_FALSE(input.InPaste());
    input.Feed("\x0b\x04");
    input.Flush();
    EXPECT_EQ(Describe(input.events), "{paste:ab}^K^D") << "held " << std::string_view(held).size() << " bytes";
  }
  TerminalInput typing;
  typing.Feed("x");
  typing.EndPaste();
  typing.Feed("\x1b[A");
  EXPECT_EQ(Describe(typing.events), "x<Up>") << "outside a paste it changes nothing";
}

TEST(TerminalInputTest, AnswersToTheHostsQueries) {
  ExpectTable({
      {"\x1b[?1u", "{flags:1}"},
      {"\x1b[?0u", "{flags:0}"},
      {"\x1b[?62;22c", "{DA}"},
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "{DA}"},  // xterm's long list
      {"\x1b[?2026;2$y", "{mode:2026=2}"},
      {"\x1b[4;2$yx", "x"},  // the answer about an ANSI mode is no rxvt key
  });
}

}  // namespace
}  // namespace vell::platform
