#include "platform/screen.h"

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "pc/machine.h"

// A mode set turns blinking back on; the text screen keeps the editor's
// choice of iCE colours.
void set_video_mode(std::uint8_t mode) {
  pc::bios_set_mode(mode);
  apply_ice_colours();
}

void set_cursor(std::int16_t col, std::int16_t row) { pc::bios_set_cursor(col, row); }

void hide_cursor() { set_cursor(0, 25); }

void fill_row(std::uint8_t attr, std::int16_t row) {
  if (row < 0 || row > 24) return;
  for (int col = 0; col < 80; ++col) {
    pc::machine.text[row * 160 + col * 2] = 0x20;
    pc::machine.text[row * 160 + col * 2 + 1] = attr;
  }
}

void write_text(std::uint8_t attr, const char* text, std::int16_t col, std::int16_t row) {
  for (int i = 0; text[i] != '\0'; ++i)
    put_cell(static_cast<unsigned char>(text[i]), attr, static_cast<std::int16_t>(col + i), row);
}

// Cells off the screen (column 80 or row 25, asked for by the pointer at the
// screen's edge) read as a blank; they are never shown.
std::uint8_t read_char(std::int16_t col, std::int16_t row) {
  if (col < 0 || col > 79 || row < 0 || row > 24) return 0x20;
  return pc::machine.text[row * 160 + col * 2];
}

std::uint8_t read_attr(std::int16_t col, std::int16_t row) {
  if (col < 0 || col > 79 || row < 0 || row > 24) return 0x07;
  return pc::machine.text[row * 160 + col * 2 + 1];
}
