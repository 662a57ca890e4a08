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

// How a frame gives the 16 text colours: as the terminal's own (the PC
// colour numbers, sent as 16-colour codes) or as the VGA's RGB values.
enum class Colours : std::uint8_t { Sixteen, Vga };

// The 80 x 25 text screen as terminal cells, each code page 437 code as its
// own character: a terminal cannot show the glyphs that the program
// redefines. The program's pointer shows as the cells it covers, the one
// under its hot spot with its colours swapped. Blinking cells show their
// foreground only while blink_on; with blinking disabled bit 7 gives a
// bright background instead. Returns true when some cell blinks.
bool build_text_frame(const Machine& m, bool blink_on, Colours colours, OutCell* out);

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
