#include "pc/term/decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pc::term::decode;
using pc::term::Event;
using pc::term::EventType;
using pc::term::KeyAction;

namespace {

// With flush on, a sequence cut off at the end is settled at once instead of being left for more
// input. The byte count is checked with EXPECT, so a mismatch is reported and the events still go
// back to the caller.
std::vector<Event> run(const std::string& bytes, bool flush = true) {
  std::vector<Event> out;
  std::size_t used =
      decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), flush, out);
  EXPECT_EQ(used, bytes.size()) << "bytes left over";
  return out;
}

// The high byte of word is usually the scan code and the low byte the character: 0x1E61 is scan
// 0x1E with 'a' (0x61). The two can differ, so scan has its own field: Ctrl+Up has word 0x8D00 but
// scan 0x48. Text with no key of its own, such as e acute, has scan 0.
struct KeyCase {
  const char* bytes;
  std::uint16_t word;
  std::uint8_t scan;
  bool extended;
};

// Each byte string is one key; the BIOS word it must give.
const KeyCase kKeys[] = {
    // Printable characters get their scan code from the keyboard table.
    {"a", 0x1E61, 0x1E, false},
    {"A", 0x1E41, 0x1E, false},
    {"1", 0x0231, 0x02, false},
    {"!", 0x0221, 0x02, false},
    {" ", 0x3920, 0x39, false},
    {"~", 0x297E, 0x29, false},
    // Control bytes.
    {"\r", 0x1C0D, 0x1C, false},
    {"\t", 0x0F09, 0x0F, false},
    {"\x7f", 0x0E08, 0x0E, false},
    {"\x08", 0x0E08, 0x0E, false},
    {"\x01", 0x1E01, 0x1E, false},   // Ctrl+A
    {"\x1a", 0x2C1A, 0x2C, false},   // Ctrl+Z
    {"\x1b", 0x011B, 0x01, false},   // lone Esc
    // Cursor keys, CSI and SS3 forms, with modifiers.
    {"\x1b[A", 0x4800, 0x48, true},
    {"\x1bOB", 0x5000, 0x50, true},
    {"\x1b[C", 0x4D00, 0x4D, true},
    {"\x1b[D", 0x4B00, 0x4B, true},
    {"\x1b[1;5A", 0x8D00, 0x48, true},  // Ctrl+Up
    {"\x1b[1;3D", 0x9B00, 0x4B, true},  // Alt+Left
    {"\x1b[1;5C", 0x7400, 0x4D, true},  // Ctrl+Right
    {"\x1b[1;2A", 0x4800, 0x48, true},  // Shift+Up: no keypad digit
    {"\x1b[2;2~", 0x5200, 0x52, true},  // Shift+Ins
    {"\x1b[H", 0x4700, 0x47, true},
    {"\x1b[F", 0x4F00, 0x4F, true},
    {"\x1bOH", 0x4700, 0x47, true},
    {"\x1b[1~", 0x4700, 0x47, true},
    {"\x1b[4~", 0x4F00, 0x4F, true},
    {"\x1b[7~", 0x4700, 0x47, true},  // rxvt
    {"\x1b[8~", 0x4F00, 0x4F, true},
    {"\x1b[2~", 0x5200, 0x52, true},
    {"\x1b[3~", 0x5300, 0x53, true},
    {"\x1b[5~", 0x4900, 0x49, true},
    {"\x1b[6~", 0x5100, 0x51, true},
    {"\x1b[5;5~", 0x8400, 0x49, true},  // Ctrl+PgUp
    // Function keys: SS3, VT220, Linux console, modified.
    {"\x1bOP", 0x3B00, 0x3B, false},
    {"\x1bOS", 0x3E00, 0x3E, false},
    {"\x1b[11~", 0x3B00, 0x3B, false},
    {"\x1b[15~", 0x3F00, 0x3F, false},
    {"\x1b[17~", 0x4000, 0x40, false},
    {"\x1b[21~", 0x4400, 0x44, false},
    {"\x1b[23~", 0x8500, 0x57, false},
    {"\x1b[24~", 0x8600, 0x58, false},
    {"\x1b[[A", 0x3B00, 0x3B, false},
    {"\x1b[[E", 0x3F00, 0x3F, false},
    {"\x1b[1;2P", 0x5400, 0x3B, false},  // Shift+F1
    {"\x1b[1;5R", 0x6000, 0x3D, false},  // Ctrl+F3
    {"\x1b[Z", 0x0F00, 0x0F, false},     // Shift+Tab
    // rxvt's own forms of Shift and Ctrl with the grey keys.
    {"\x1b[c", 0x4D00, 0x4D, true},    // Shift+Right
    {"\x1b[a", 0x4800, 0x48, true},    // Shift+Up
    {"\x1bOd", 0x7300, 0x4B, true},    // Ctrl+Left
    {"\x1b[7$", 0x4700, 0x47, true},   // Shift+Home
    {"\x1b[5^", 0x8400, 0x49, true},   // Ctrl+PgUp
    // Alt as an ESC prefix.
    {"\x1bx", 0x2D00, 0x2D, false},
    {"\x1bz", 0x2C00, 0x2C, false},  // Alt+Z: Redo
    {"\x1b" "F", 0x2100, 0x21, false},
    {"\x1b\r", 0x1C00, 0x1C, false},
    // Alt as 8-bit meta: a byte that is no part of a UTF-8 character.
    {"\xe9", 0x1700, 0x17, false},  // Alt+I
    {"\xfa", 0x2C00, 0x2C, false},  // Alt+Z
    // UTF-8 text in code page 437.
    {"\xc3\xa9", 0x0082, 0x00, false},      // e acute
    {"\xe2\x96\x91", 0x00B0, 0x00, false},  // light shade
    // Kitty keyboard protocol.
    {"\x1b[97u", 0x1E61, 0x1E, false},
    {"\x1b[97;2u", 0x1E41, 0x1E, false},
    {"\x1b[97:65;2u", 0x1E41, 0x1E, false},
    {"\x1b[97;5u", 0x1E01, 0x1E, false},
    {"\x1b[122;5u", 0x2C1A, 0x2C, false},  // Ctrl+Z: Undo
    {"\x1b[122;3u", 0x2C00, 0x2C, false},  // Alt+Z: Redo
    {"\x1b[27u", 0x011B, 0x01, false},
    {"\x1b[9u", 0x0F09, 0x0F, false},
    {"\x1b[13u", 0x1C0D, 0x1C, false},
    {"\x1b[1;1:1A", 0x4800, 0x48, true},
    {"\x1b[13~", 0x3D00, 0x3D, false},  // kitty's F3
};

TEST(TermDecoder, KeysGiveBiosWords) {
  for (const KeyCase& k : kKeys) {
    // The trace names the failing row with its control bytes escaped. A wrong event count ends the
    // whole test at that row, as ev[0] might not exist.
    SCOPED_TRACE(testing::PrintToString(std::string(k.bytes)));
    auto ev = run(k.bytes);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].type, EventType::Key);
    EXPECT_EQ(ev[0].word, k.word);
    EXPECT_EQ(ev[0].scan, k.scan);
    EXPECT_EQ(ev[0].extended, k.extended);
  }
}

TEST(TermDecoder, IncompleteSequencesWaitUnlessFlushed) {
  // Each entry stops inside a different form: bare ESC, CSI, CSI parameters, SS3, an SGR mouse
  // report, a UTF-8 lead byte, a Linux console function key, and an X10 mouse report with one of
  // its three bytes.
  const char* partial[] = {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[<0;10", "\xc3", "\x1b[[", "\x1b[M#"};
  for (const char* p : partial) {
    SCOPED_TRACE(testing::PrintToString(std::string(p)));
    // The complete key in front must be delivered while the tail stays unused. For "a" plus ESC [
    // 1 ; 5, decode() gets six bytes, reports one used and leaves five to the caller.
    std::string s = std::string("a") + p;
    std::vector<Event> out;
    std::size_t used = decode(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), false, out);
    EXPECT_EQ(used, 1u);
    ASSERT_EQ(out.size(), 1u);
    // The rest of the sequence completes it on the next call.
  }
  // A split arrow key joins up.
  std::string a = "\x1b[", b = "1;5A";
  std::vector<Event> out;
  // The bytes are decoded again from the ESC on, so a caller has to keep what was not used and put
  // the new input after it.
  std::string joined = a + b;
  decode(reinterpret_cast<const std::uint8_t*>(joined.data()), joined.size(), false, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].word, 0x8D00);
  // Flushed: a lone ESC is Esc, ESC [ alone is Alt+[.
  auto esc = run("\x1b", true);
  ASSERT_EQ(esc.size(), 1u);
  EXPECT_EQ(esc[0].word, 0x011B);
  auto alt_bracket = run("\x1b[", true);
  ASSERT_EQ(alt_bracket.size(), 1u);
  EXPECT_EQ(alt_bracket[0].word, 0x1A00);
}

// Inside a multiplexer (tmux, screen) that a terminal with 8-bit meta runs
// in, Alt+I arrives as an i with an acute accent in UTF-8; elsewhere that
// is the character typed.
TEST(TermDecoder, Latin1AsMetaWhereAsked) {
  const std::string s = "\xc3\xa9\xc3\xba" "a\xe9" "b";
  for (bool meta : {false, true}) {
    std::vector<Event> out;
    EXPECT_EQ(decode(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), true, out, meta), s.size());
    std::vector<std::uint16_t> words;
    for (const Event& e : out) words.push_back(e.word);
    if (meta)
      EXPECT_EQ(words, (std::vector<std::uint16_t>{0x1700, 0x2C00, 0x1E61, 0x1700, 0x3062}));
    else
      EXPECT_EQ(words, (std::vector<std::uint16_t>{0x0082, 0x00A3, 0x1E61, 0x1700, 0x3062}));
  }
}

TEST(TermDecoder, SequencesInARow) {
  auto ev = run("ab\x1b[A\x1b\x1b[Bc\x1bOP");
  std::vector<std::uint16_t> words;
  for (const Event& e : ev) words.push_back(e.word);
  // The two ESCs in a row are the case to watch: the first is the Esc key (0x011B) and the second
  // starts the Down arrow (0x5000).
  EXPECT_EQ(words, (std::vector<std::uint16_t>{0x1E61, 0x3062, 0x4800, 0x011B, 0x5000, 0x2E63, 0x3B00}));
}

TEST(TermDecoder, JunkIsDropped) {
  // Unknown sequences, stray continuation bytes and an interrupted CSI give
  // nothing but do not swallow the keys after them.
  auto ev = run("\x1b[99x\x80\x1b[12\x01q");
  // The byte 0x01 breaks off the unfinished ESC [ 12 and still counts as Ctrl+A (0x1E01); the q
  // after it is plain text (0x1071).
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].word, 0x1E01);
  EXPECT_EQ(ev[1].word, 0x1071);
}

TEST(TermDecoder, KittyEventTypesAndModifierKeys) {
  // In the kitty protocol the number after the colon is the event type: 1 press, 2 repeat, 3
  // release, and press if it is absent. The codes 57442, 57443 and 57448 are left Ctrl, left Alt
  // and right Ctrl.
  auto ev = run("\x1b[57442;5u\x1b[57442;1:3u\x1b[57443;3:1u\x1b[1;1:2C\x1b[1;1:3C\x1b[57448u");
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(ev[0].scan, 0x1D);
  EXPECT_EQ(ev[0].action, KeyAction::Press);
  // A modifier alone gives no BIOS word, so only its scan code tells which key it was.
  EXPECT_EQ(ev[0].word, 0);
  EXPECT_EQ(ev[1].scan, 0x1D);
  EXPECT_EQ(ev[1].action, KeyAction::Release);
  EXPECT_EQ(ev[2].scan, 0x38);
  EXPECT_EQ(ev[3].scan, 0x4D);
  EXPECT_EQ(ev[3].action, KeyAction::Repeat);
  EXPECT_EQ(ev[4].action, KeyAction::Release);
  EXPECT_EQ(ev[5].scan, 0x1D);
  // Right Ctrl shares scan 0x1D with left Ctrl; the extended flag tells them apart.
  EXPECT_TRUE(ev[5].extended);
}

// The report's first number packs several fields: the low two bits are the button, 32 marks motion
// and 64 the wheel. So 35 is motion with button 3, meaning none held, and 64 is the wheel with
// button 0.
struct MouseCase {
  const char* bytes;
  int button;
  bool motion, wheel, release;
  int x, y;
};

// SGR reports end in m for a release. The X10 form has no such ending and sends button 3 instead;
// its bytes carry an offset of 32, so '#' (35) is 3 and '!' (33) is position 1.
const MouseCase kMouse[] = {
    {"\x1b[<0;10;25M", 0, false, false, false, 10, 25},
    {"\x1b[<0;10;25m", 0, false, false, true, 10, 25},
    {"\x1b[<2;1;1M", 2, false, false, false, 1, 1},
    {"\x1b[<35;80;24M", 3, true, false, false, 80, 24},
    {"\x1b[<32;5;6M", 0, true, false, false, 5, 6},
    {"\x1b[<64;3;3M", 0, false, true, false, 3, 3},
    {"\x1b[<0;1234;567M", 0, false, false, false, 1234, 567},  // pixel positions
    {"\x1b[M !!", 0, false, false, false, 1, 1},                // X10 form
    {"\x1b[M#!!", 3, false, false, true, 1, 1},
};

TEST(TermDecoder, MouseReports) {
  for (const MouseCase& m : kMouse) {
    SCOPED_TRACE(testing::PrintToString(std::string(m.bytes)));
    auto ev = run(m.bytes);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].type, EventType::Mouse);
    EXPECT_EQ(ev[0].button, m.button);
    EXPECT_EQ(ev[0].motion, m.motion);
    EXPECT_EQ(ev[0].wheel, m.wheel);
    EXPECT_EQ(ev[0].release, m.release);
    EXPECT_EQ(ev[0].x, m.x);
    EXPECT_EQ(ev[0].y, m.y);
  }
}

TEST(TermDecoder, AnswersToQueries) {
  auto ev = run("\x1b[?0u\x1b[?62;4;22c\x1b[?1016;2$y\x1b[6;20;10t\x1b[?1;2c\x1b[?1016;0$y\x1b[0n");
  ASSERT_EQ(ev.size(), 7u);
  EXPECT_EQ(ev[0].type, EventType::KittyFlags);
  EXPECT_EQ(ev[1].type, EventType::Attributes);
  EXPECT_EQ(ev[1].value, 1);  // sixel
  EXPECT_EQ(ev[2].type, EventType::ModeReport);
  EXPECT_EQ(ev[2].value, 1016);
  EXPECT_EQ(ev[2].value2, 2);
  EXPECT_EQ(ev[3].type, EventType::CellSize);
  EXPECT_EQ(ev[3].value, 10);
  EXPECT_EQ(ev[3].value2, 20);
  EXPECT_EQ(ev[4].value, 0);  // no sixel
  EXPECT_EQ(ev[5].value2, 0);
  EXPECT_EQ(ev[6].type, EventType::StatusReport);
  EXPECT_EQ(ev[6].value, 0);
}

}  // namespace
