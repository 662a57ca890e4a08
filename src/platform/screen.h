// Screen primitives: video mode, hardware text cursor, row fill, text output
// and reading a cell back.
#pragma once
#include <cstdint>

void set_video_mode(std::uint8_t mode);
void set_cursor(std::int16_t col, std::int16_t row);
void hide_cursor();
void fill_row(std::uint8_t attr, std::int16_t row);
void write_text(std::uint8_t attr, const char* text, std::int16_t col, std::int16_t row);
std::uint8_t read_char(std::int16_t col, std::int16_t row);
std::uint8_t read_attr(std::int16_t col, std::int16_t row);
