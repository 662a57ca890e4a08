// Terminal output: the frame of terminal cells that shows the PC's screen,
// and the renderer that sends only what changed since the last frame, with
// the shortest cursor moves and colour changes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/display.h"

namespace pc {
struct Machine;
}

namespace pc::term {

// A colour: 0-15 a PC text colour, or RGB_FLAG | 0xRRGGBB.
constexpr std::uint32_t RGB_FLAG = 0x1000000;

struct OutCell {
  char32_t ch;
  std::uint32_t fg;
  std::uint32_t bg;
  bool operator==(const OutCell&) const = default;
};

// The character whose shape comes closest to an 8 x 16 glyph (bits set
// where the glyph has pixels), among the characters of the program's font
// and the Unicode block elements.
char32_t closest_character(const std::uint8_t glyph[16]);

// How a redefined glyph (a piece of the drawn pointer) is shown: the closest
// character, drawn with foreground and background swapped when inverted.
struct GlyphChoice {
  char32_t ch;
  bool inverted;
};
// Like closest_character, but a glyph that is neither empty nor full is never
// shown as a blank or a full block: over a solid block or a blank the
// pointer's outline would vanish. Its inverse (colours swapped) is tried too.
GlyphChoice visible_character(const std::uint8_t glyph[16]);

// The character shown for each code page 437 code under a font: the code's
// Unicode character while its glyph is the font's own, else the closest
// character to the glyph it was given (the drawn pointer's pieces).
class GlyphMap {
 public:
  GlyphMap();
  void update(const std::uint8_t* font);  // 4096 bytes
  char32_t operator[](std::uint8_t code) const { return map_[code]; }
  bool inverted(std::uint8_t code) const { return inverted_[code]; }

 private:
  std::uint8_t font_[4096];
  char32_t map_[256];
  bool inverted_[256];
};

// The 80 x 25 text screen as terminal cells. Blinking cells show their
// foreground only while blink_on; with blinking disabled bit 7 gives a
// bright background instead. Returns true when some cell blinks.
bool build_text_frame(const Machine& m, const GlyphMap& glyphs, bool blink_on, OutCell* out);

// The size in cells of the half-block picture of mode 13h that fits a
// terminal of cols x rows, keeping the picture's shape.
void halfblock_size(int cols, int rows, int& w, int& h);
// Mode 13h as upper half blocks in 24-bit colour, w x h cells.
void build_halfblock_frame(const Machine& m, int w, int h, OutCell* out);

// Appends the SGR parameters that select a colour as foreground or
// background: 30-37/90-97 and 40-47 for PC colours, 38;2/48;2 for RGB.
void append_sgr_colour(std::string& out, std::uint32_t colour, bool background);

class Renderer {
 public:
  // A frame of w x h cells at the terminal's top left, on a terminal
  // term_cols wide. Forgets everything shown.
  void resize(int w, int h, int term_cols);
  // The terminal's contents and state are unknown: the next draw repaints
  // every cell.
  void invalidate();
  int width() const { return w_; }
  int height() const { return h_; }

  // Appends what brings the terminal from the last frame to want.
  void draw(const OutCell* want, std::string& out);
  // The same for a text frame (80 x 25) of which only the cells in damage
  // can have changed since the last frame: the others are not looked at.
  void draw(const OutCell* want, const Damage& damage, std::string& out);
  // Shows the cursor at (col, row), or hides it.
  void cursor(bool visible, int col, int row, std::string& out);

 private:
  void move_to(int row, int col, const OutCell* want, std::string& out);
  void draw_cell(int row, int col, const OutCell* want, std::string& out);
  void set_colours(const OutCell& c, std::string& out);

  int w_ = 0, h_ = 0, term_cols_ = 0;
  std::vector<OutCell> shown_;
  bool valid_ = false;
  int cur_row_ = -1, cur_col_ = -1;  // -1: unknown
  bool pending_wrap_ = false;        // a character went into the last column
  std::uint32_t sgr_fg_ = 0, sgr_bg_ = 0;
  bool sgr_known_ = false;
  int cursor_visible_ = -1;          // -1 unknown
};

}  // namespace pc::term
