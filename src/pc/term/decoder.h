// Terminal input decoding: a pure function from the bytes a terminal sends
// to input events. Key sequences of xterm, VT220, rxvt and the Linux console
// become BIOS key words; SGR and X10 mouse reports, the kitty keyboard
// protocol's key events and the answers to our queries are recognised too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::term {

enum class EventType : std::uint8_t {
  Key,         // a key; see KeyAction
  Mouse,       // a mouse report
  KittyFlags,  // answer to CSI ? u: the kitty keyboard protocol is offered
  Attributes,  // primary device attributes (CSI ? ... c); sixel when 4 is among them
  ModeReport,  // DECRPM answer: mode `value`, state `value2` (0 means unknown mode)
  CellSize,    // CSI 6 ; height ; width t: one cell in pixels
  TerminalId,  // secondary device attributes (CSI > Pp ; Pv ; Pc c): its kind and version
  StatusReport,  // device status (CSI Ps n, the answer to CSI 5 n): value = Ps
};

enum class KeyAction : std::uint8_t {
  Tap,      // a legacy key sequence: press and release in one
  Press,    // kitty protocol event types
  Repeat,
  Release,
};

// Modifier bits of a key event.
enum : std::uint8_t { MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4 };

struct Event {
  EventType type;
  // Key: the set-1 scan code (0 when the key has none), the BIOS key word
  // (0 when the BIOS gives none, as for a lone modifier key), grey-key flag.
  KeyAction action;
  std::uint8_t scan;
  std::uint16_t word;
  bool extended;
  std::uint8_t mods;
  // Mouse: button 0 left, 1 middle, 2 right, 3 none; motion, wheel and
  // release flags; position as reported (1-based cells, or pixels).
  std::uint8_t button;
  bool motion;
  bool wheel;
  bool release;
  int x;
  int y;
  // Answers: KittyFlags value = flags; Attributes value = 1 if sixel is
  // offered; ModeReport value = mode, value2 = state; CellSize value =
  // width, value2 = height; TerminalId value = kind, value2 = version;
  // StatusReport value = status (0: ready).
  int value;
  int value2;
};

// Decodes the complete sequences at the start of buf and appends their
// events; returns how many bytes were used. An incomplete sequence at the end
// is left for the next call, unless flush is set (the caller waited long
// enough): then a lone ESC is the Esc key and other fragments are taken as
// they stand.
// A byte from 80h up that is no part of a UTF-8 character is a key with
// Alt held (the terminal's 8-bit meta). With latin1_meta set the Latin-1
// characters (A0h to FFh as UTF-8) are taken that way too: a terminal
// multiplexer inside a terminal that sends Alt as 8-bit meta passes Alt+I on
// as an i with an acute accent.
std::size_t decode(const std::uint8_t* buf, std::size_t n, bool flush, std::vector<Event>& out,
                   bool latin1_meta = false);

// Scan codes the kitty protocol names by its private key numbers.
constexpr std::uint32_t KITTY_LEFT_SHIFT = 57441, KITTY_LEFT_CTRL = 57442, KITTY_LEFT_ALT = 57443,
                        KITTY_RIGHT_SHIFT = 57447, KITTY_RIGHT_CTRL = 57448,
                        KITTY_RIGHT_ALT = 57449;

// The bytes a terminal sends, as they arrive, turned into events: an
// incomplete sequence waits for the rest, and a lone ESC becomes the Esc key
// once ESC_WAIT_MS pass without more. While answers to the editor's own
// queries are due, a fragment waits up to ANSWER_WAIT_MS instead, so that a
// slow or split answer is never taken for keys; the rest of an answer given
// up on is dropped when it comes. Times are steady-clock milliseconds.
class InputAssembler {
 public:
  static constexpr std::int64_t ESC_WAIT_MS = 50;
  static constexpr std::int64_t ANSWER_WAIT_MS = 1500;

  void expect_answers(std::int64_t now);  // queries were just sent
  void set_latin1_meta(bool on) { latin1_meta_ = on; }  // see decode
  void answers_done();                    // the last answer came
  void feed(const std::uint8_t* p, std::size_t n, std::int64_t now);
  // Appends the events of everything complete (or given up on) by now.
  void take(std::int64_t now, std::vector<Event>& out);
  // When a waiting fragment is given up on; -1 when nothing waits.
  std::int64_t deadline() const;
  bool empty() const { return buf_.empty(); }

 private:
  std::size_t skip_tail();
  std::vector<std::uint8_t> buf_;
  std::int64_t since_ = -1;          // the waiting bytes came (or last moved on)
  std::int64_t answers_until_ = -1;  // answers are due until then
  bool after_lone_esc_ = false;      // the last thing flushed was a lone ESC
  bool cut_answer_ = false;          // the start of a sequence was dropped
  bool latin1_meta_ = false;
};

}  // namespace pc::term
