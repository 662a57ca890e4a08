// ansilove as an independent oracle of what a file shows, and the PNGs it
// (or the editor) draws, read with libpng.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// An image as rows of 0xRRGGBB pixels.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes a PNG file or buffer; false (with the reason in *error) when it
// is not one.
bool read_png(const std::string& path, Image& out, std::string* error = nullptr);
bool decode_png(const std::vector<std::uint8_t>& bytes, Image& out, std::string* error = nullptr);

// Whether the ansilove command is there.
bool have_ansilove();
// Runs `ansilove -q OPTIONS -o out in`; true when it wrote out.
bool ansilove(const std::string& in, const std::string& out, const std::string& options = "");

// A drawing for ansilove_each: the file in, drawn with options ("-i" or
// nothing) into the PNG out.
struct AnsiloveJob {
  std::string in, out, options;
};
// Draws every job, four at a time, using dir for its own files; true when
// every one wrote its out. Several tests draw the whole corpus: a drawing is
// made once, by whichever test comes first, and kept (by the bytes drawn,
// the options and ansilove's version) for the others and for later runs.
bool ansilove_each(const std::vector<AnsiloveJob>& jobs, const std::string& dir);

// The first cell (column, row) of 8 x 16 pixels in columns 0 to cols - 1
// where a and b differ, as "column C row R" text; empty when they agree on
// every row both hold.
std::string first_cell_difference(const Image& a, const Image& b, int cols);

}  // namespace test
