// The ANSI reader: .ANS files into the Canvas.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int ESC_BUF_SIZE = 76;  // ESC, '[', 73 parameter bytes, the final byte
constexpr int TUNE_MAX = 4096;    // the longest ANSI music tune skipped

struct AnsiReaderState {
  std::int16_t ansi_col, ansi_row;    // the cursor; ansi_row is a Canvas row
  std::int16_t saved_col, saved_row;  // the position stored by ESC[s
  std::uint8_t ansi_attr;             // Attribute of the characters written
  std::uint8_t esc_buf[ESC_BUF_SIZE]; // the escape sequence being collected
  std::int16_t esc_len;               // bytes in esc_buf; 0 outside a sequence
                                      // (an OSC string keeps only ESC ']', a
                                      // tune ESC[M, its bytes in tune_buf)
  bool after_cr;                      // the last character or control byte was a CR
  std::int8_t ice_sequence;           // the last ESC[?33h (1) or ESC[?33l (0) of
                                      // the load; -1 none
  bool rows_cut;                      // the last load dropped something below row 399
  bool stopped_at_bound;              // the last load stopped at LOAD_BOUND_BYTES
  std::int32_t file_rows;             // rows down to the file's last one that shows
                                      // something (more than 400 when rows_cut)
  bool bright_background_set;         // bit 7 set as a bright background (ESC[100m,
                                      // 256-colour or 24-bit), which asks for iCE colours
  bool blink_set;                     // bit 7 set by ESC[5m
  bool bit7_is_background;            // bit 7 of ansi_attr is a bright background, which
                                      // the next background colour replaces
  bool in_tune;                       // after ESC[M or ESC[N: holding what may be a tune
  std::int16_t tune_len;              // the bytes held (tune_buf in the reader)
  bool read_as_utf8;                  // the last load read its picture as UTF-8
};

extern AnsiReaderState ansi_reader;

// Reads the file named by file_name into the Canvas (ansi_load.cpp). Returns
// false when the file could not be opened (nothing is changed then).
bool read_ansi();
// The same from name in the directory open as dir (AT_FDCWD: a path, which
// may be longer than a file name the editor holds); unless follow_link, a
// name that is a symbolic link is not read (errno ELOOP).
bool read_ansi_at(int dir, const char* name, bool follow_link);
// The steps of a load: begin_picture clears the Canvas and the reader's
// state and hides the pointer; the file's bytes go through feed_cp437 (or,
// for a UTF-8 picture, through feed_byte and feed_character) with
// refresh_now_and_then between chunks; end_picture ends what is pending and
// brings the Canvas and the screen up to date.
void begin_picture();
// The n bytes of a picture in code page 437 at text; true when a SUB ended
// the picture (the bytes after it are not read).
bool feed_cp437(const std::uint8_t* text, std::size_t n);
// Brings the screen of a window or terminal up to date now and then while
// the picture is drawn: when the front end's next busy frame is due.
void refresh_now_and_then();
void end_picture();
// One byte of the file (SUB is handled by the load and never comes here).
void feed_byte(std::uint8_t b);
// One character of a UTF-8 picture that is no ASCII byte, as its code page
// 437 code: drawn as it is, whatever the code (a control code's glyph too).
void feed_character(std::uint8_t code);
// Interprets the sequence collected in esc_buf and ends it.
void run_sequence();
// Scrolls the view to ansi_row when that row is not on the screen.
void follow_row();
