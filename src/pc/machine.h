// Our stand-in for the PC that the editor was written for: the VGA text
// memory and font, the hardware cursor, mode 13h's framebuffer and palette,
// the BIOS keyboard buffer, the keyboard interrupt, the mouse driver's
// counters and the retrace wait. A front end (window, terminal or script)
// shows this state to the user and feeds it input.
#pragma once
#include <cstdint>

#include "pc/font.h"

namespace pc {

constexpr int TEXT_COLS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int TEXT_BYTES = TEXT_COLS * TEXT_ROWS * 2;   // 4000
constexpr int FONT_BYTES = 256 * GLYPH_HEIGHT;            // 4096
// The text screen in pixels as the VGA shows it, which is also the mouse
// driver's range.
constexpr int SCREEN_WIDTH = TEXT_COLS * GLYPH_WIDTH;     // 640
constexpr int SCREEN_HEIGHT = TEXT_ROWS * GLYPH_HEIGHT;   // 400
constexpr int GFX_WIDTH = 320;
constexpr int GFX_HEIGHT = 200;
constexpr int GFX_BYTES = GFX_WIDTH * GFX_HEIGHT;         // 64000
constexpr int PALETTE_BYTES = 256 * 3;                    // 768, 6-bit values
constexpr int KEY_BUFFER_WORDS = 256;                     // roomier than a BIOS's 15

using KeyboardHandler = void (*)(std::uint8_t scan_byte);

// Where the program drew its graphical pointer: four cells at col..col+1,
// row..row+1 holding the codes first_code..first_code+3 (upper left, upper
// right, lower left, lower right), whose redefined glyphs show the arrow
// over what the cells held before. A front end that cannot show redefined
// glyphs (a terminal) shows those cells' own characters instead, and the
// pointer as the cell under its hot spot (the upper left piece) with its
// colours swapped.
struct PointerCells {
  bool shown;
  int col;
  int row;
  std::uint8_t first_code;
  std::uint8_t under[4][2];  // character and attribute each piece covers
};

struct Machine {
  std::uint8_t text[TEXT_BYTES];       // cell at row * 160 + col * 2: char, attr
  std::uint8_t font[FONT_BYTES];       // 8 x 16 glyphs, bit 7 leftmost
  int cursor_col;                      // hardware cursor; row 25 parks it
  int cursor_row;
  std::uint8_t video_mode;             // 0x03 or 0x13
  std::uint8_t framebuffer[GFX_BYTES]; // mode 13h: one palette index per pixel
  std::uint8_t palette[PALETTE_BYTES]; // DAC: r, g, b, 0-63 each
  // Attribute controller: bit 7 of a text attribute blinks the cell (true,
  // as after every mode set) or selects the bright half of the background
  // colours (false).
  bool blink_enabled;

  // BIOS keyboard buffer (ring of key words).
  std::uint16_t key_buffer[KEY_BUFFER_WORDS];
  int key_head;
  int key_count;
  // The BIOS's shift state (INT 16h function 02h) and the code being typed
  // with Alt held on the keypad's digits.
  std::uint8_t shift_flags;
  int alt_code;
  bool alt_code_typed;  // a keypad digit came since Alt went down
  // Replacement of the keyboard interrupt; null means the BIOS handler, which
  // turns presses into key words.
  KeyboardHandler keyboard_handler;

  // Mouse driver: motion since the last read, in pixels of the 640 x 400
  // space, and the button bits. An absolute position (a window's or
  // terminal's mouse) is turned into motion when the counters are read.
  int motion_x;
  int motion_y;
  bool absolute_pending;
  int absolute_x;
  int absolute_y;
  std::uint16_t mouse_buttons;
  int wheel;                  // wheel steps since the last read
  std::uint64_t mouse_reads;  // reads of the counters so far

  std::uint64_t queries;  // input queries so far
  bool input_arrived;     // an event was delivered since the last query
  int quiet_queries;      // queries in a row that found no new input
  // When the next key-driven pointer step is due (pc::now_us).
  std::int64_t next_step_us;
  bool close_requested;   // the user asked to close the window

  PointerCells pointer;
};

extern Machine machine;

// Power-on state: mode 3, cleared text memory, default font and palette,
// empty buffers. Leaves the front end alone.
void reset();

// ---- video (INT 10h and the VGA ports) ----
void bios_set_mode(std::uint8_t mode);                // function 00h
void bios_set_cursor(int col, int row);               // function 02h
void bios_load_glyphs(const std::uint8_t* glyphs, int count, int first_code);  // 1110h
void bios_put_pixel(int x, int y, std::uint8_t colour);  // function 0Ch in mode 13h
// Function 10h, subfunction 03h (AX = 1003h): BL = 1 lets bit 7 blink, 0
// makes it the bright bit of the background.
void bios_set_blink(bool enabled);
void dac_set(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b);      // ports 3C8h/3C9h
void wait_retrace();                                  // port 3DAh; never blocks here
// The program drew its pointer's pieces (under: the cells they cover, piece
// by piece), or took them away.
void pointer_drawn(int col, int row, std::uint8_t first_code, const std::uint8_t under[4][2]);
void pointer_hidden();

// The VGA's own font and mode 13h's power-on palette.
// font_8x16 (pc/font.h) is the adapter's own font.
void default_palette(std::uint8_t out[PALETTE_BYTES]);
// The 16 text colours of the standard EGA/VGA palette, as 6-bit DAC values
// (red, green, blue).
extern const std::uint8_t ega_palette[16][3];
// A 6-bit DAC value (0-63) widened to 8 bits, as the DAC's output spans it.
constexpr std::uint8_t dac_to_8bit(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 63) << 2) | ((v & 63) >> 4));
}
// 0x00RRGGBB of a 6-bit DAC triple.
constexpr std::uint32_t dac_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t{dac_to_8bit(r)} << 16) | (std::uint32_t{dac_to_8bit(g)} << 8) | dac_to_8bit(b);
}
// Text colour 0-15 of ega_palette as 0x00RRGGBB.
std::uint32_t text_rgb(int colour);

// How a text attribute shows under the attribute controller's setting: the
// background colour (0-15) and whether the cell blinks.
inline int text_background(const Machine& m, std::uint8_t attr) {
  return m.blink_enabled ? (attr >> 4) & 0x07 : attr >> 4;
}
inline bool text_blinks(const Machine& m, std::uint8_t attr) {
  return m.blink_enabled && (attr & 0x80) != 0;
}

// ---- input queries: every one of these may hand control to the front end ----
// Each also acts on a pending end request from a signal (pc/end_request.h).
// A query lets the front end sleep (idle) only after this many queries in a
// row found no input: more than the program spends acting on one event.
constexpr int QUIET_QUERIES_BEFORE_IDLE = 16;
std::uint16_t bios_key_peek();   // INT 16h function 01h: the waiting word, 0 if none
std::uint16_t bios_key_read();   // INT 16h function 00h: waits for a word and takes it
// INT 16h function 02h: which of Shift, Ctrl and Alt are held (no query of
// its own: it reads what the last query delivered).
constexpr std::uint8_t SHIFT_RIGHT = 0x01, SHIFT_LEFT = 0x02, SHIFT_CTRL = 0x04, SHIFT_ALT = 0x08;
std::uint8_t bios_shift_flags();
void set_keyboard_handler(KeyboardHandler handler);   // INT 21h 25h on vector 9
KeyboardHandler keyboard_handler();                   // INT 21h 35h
// A read of the key-down table kept by a replacement keyboard handler: the
// moment at which that handler's key events arrive.
void key_table_query();
// The same read by a mouse poll while held keys move the pointer a fixed
// step at each poll (keyboard pointer mode). No event may come while the
// keys stay down, so it never sleeps until input; it lets the front end show
// the screen and wait, still taking input, until that step is due, so that
// the pointer moves POINTER_STEPS_PER_SECOND steps a second whatever the
// machine's speed. Outside text mode no pointer is shown: it is then an
// ordinary read.
constexpr int POINTER_STEPS_PER_SECOND = 120;
void key_table_query_stepping();
// INT 33h functions 0Bh and 03h in one: the motion since the last read
// (relative to the editor's own pointer at cur_x, cur_y when the mouse is
// absolute) and the buttons.
void mouse_read(int cur_x, int cur_y, int& dx, int& dy, std::uint16_t& buttons);
// The wheel steps since the last call, as a wheel mouse driver's button
// status gives them: negative away from the user. Not a query of its own:
// it reads what the last mouse_read's query delivered.
int mouse_wheel_read();

// ---- events from the front end ----
// These change the machine at once; the window and the terminal go through
// the input queue (pc/input_queue.h), which calls them in turn.
// A key goes down or comes up. scan is the set-1 make code; word is the BIOS
// key word that the press produces (0 for keys that produce none, such as
// Shift, Ctrl and Alt). Extended keys (grey arrows, right Ctrl and Alt) send
// the E0h prefix to a replacement keyboard handler first, as a PC does.
void event_key_press(std::uint8_t scan, std::uint16_t word, bool extended = false);
void event_key_release(std::uint8_t scan, bool extended = false);
void event_mouse_motion(int dx, int dy);
void event_mouse_position(int x, int y);   // 0..639, 0..399
void event_mouse_buttons(std::uint16_t buttons);
void event_mouse_wheel(int steps);
// The user closed the window: the main loop asks whether to quit.
void event_close_request();
// True once for each close request (clears it).
bool take_close_request();

}  // namespace pc
