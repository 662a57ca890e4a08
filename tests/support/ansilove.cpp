/*
 * Draws files with the ansilove command and reads PNGs into 0xRRGGBB pixels that can be compared.
 * Both PNG readers begin a libpng simplified read, from a file or from memory, and hand it to one
 * shared decode step. A single drawing is one shell command. A batch becomes a list of sh command
 * lines for xargs, whose script keeps finished drawings in a directory shared between runs, named
 * by a hash of options, version file and input.
 */
#include "support/ansilove.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/shell.h"

namespace test {

namespace {

// Needs an img on which a png_image_begin_read call has succeeded, since width and height come
// from there.
bool decode(png_image& img, Image& out, std::string* error) {
  // The format must be set before PNG_IMAGE_SIZE, which works out the buffer from it: 3 bytes a
  // pixel, so 2 x 1 pixels take 6.
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
  // A row stride of 0 means rows without padding, which is why pixel i can be found at byte i * 3
  // below.
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) {
    if (error) *error = img.message;
    png_image_free(&img);
    return false;
  }
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  // Bytes 12 34 56 (hex) become 0x123456.
  for (std::size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = (std::uint32_t{rgb[i * 3]} << 16) | (std::uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
  return true;
}

}  // namespace

bool read_png(const std::string& path, Image& out, std::string* error) {
  // libpng wants the struct zeroed and its version set before a read begins.
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    if (error) *error = img.message;
    return false;
  }
  return decode(img, out, error);
}

bool decode_png(const std::vector<std::uint8_t>& bytes, Image& out, std::string* error) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
    if (error) *error = img.message;
    return false;
  }
  return decode(img, out, error);
}

bool have_ansilove() {
  int st = -1;
  run_command("ansilove -v >/dev/null 2>&1", &st);
  return st == 0;
}

bool ansilove(const std::string& in, const std::string& out, const std::string& options) {
  // An old file at out would otherwise be found by the fopen below, even if this run wrote
  // nothing.
  std::remove(out.c_str());
  int st = -1;
  // The options stay unquoted so that the shell splits them into words; the paths are quoted to
  // stay whole.
  run_command("ansilove -q " + options + " -o " + shell_quote(out) + " " + shell_quote(in) + " >/dev/null 2>&1", &st);
  FILE* f = std::fopen(out.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return st == 0;
}

// One drawing, for sh: $1 in, $2 out, $3 options; $KEPT the kept drawings,
// $VERSION the file that names ansilove's version and bytes. The first to claim a drawing (a
// directory made beside it) makes it; the others wait for it a while, and
// draw it themselves if it does not come. A claim left behind by a run that
// was killed is stale after a minute.
const char kDrawOne[] = R"(
key=$( { printf '%s\n' "$3"; cat "$VERSION" "$1"; } | sha256sum | cut -d' ' -f1)
kept="$KEPT/$key.png"
find "$kept.claim" -maxdepth 0 -mmin +1 -exec rmdir {} \; 2>/dev/null
if [ ! -s "$kept" ] && mkdir "$kept.claim" 2>/dev/null; then
  ansilove -q $3 -o "$kept.$$.png" "$1" >/dev/null 2>&1 && mv "$kept.$$.png" "$kept"
  rm -f "$kept.$$.png"
  rmdir "$kept.claim"
fi
n=0
while [ ! -s "$kept" ] && [ -d "$kept.claim" ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n + 1)); done
if [ -s "$kept" ]; then cp "$kept" "$2"; else ansilove -q $3 -o "$2" "$1" >/dev/null 2>&1 && [ -s "$2" ]; fi
)";

bool ansilove_each(const std::vector<AnsiloveJob>& jobs, const std::string& dir) {
  // Kept outside dir, so that callers with different dirs share the drawings.
  const std::string kept = std::string(ZEB_TEST_TMP) + "/ansilove-drawings";
  int st = -1;
  // ansilove's version, and the bytes of the program and its library.
  run_command("mkdir -p " + shell_quote(kept) + " && { ansilove -v; a=$(command -v ansilove); sha256sum \"$a\" " +
                  "$(ldd \"$a\" | awk '/libansilove/ { print $3 }'); } > " + shell_quote(dir + "/ansilove-version") +
                  " 2>&1",
              &st);
  // The version file is part of each key, so another ansilove or library leads to new drawings
  // instead of the kept ones.
  if (st != 0) return false;
  {
    FILE* f = std::fopen((dir + "/draw-one.sh").c_str(), "w");
    if (!f) return false;
    std::fputs(kDrawOne, f);
    std::fclose(f);
  }
  std::string lines;
  for (const AnsiloveJob& j : jobs) {
    std::remove(j.out.c_str());
    // xargs takes each line as one argument and gives it to sh -c, which undoes the quoting; a
    // path must therefore not hold a line break.
    lines += "sh " + shell_quote(dir + "/draw-one.sh") + " " + shell_quote(j.in) + " " + shell_quote(j.out) + " " +
             shell_quote(j.options) + "\n";
  }
  {
    FILE* f = std::fopen((dir + "/draw.txt").c_str(), "w");
    if (!f) return false;
    std::fputs(lines.c_str(), f);
    std::fclose(f);
  }
  run_command("KEPT=" + shell_quote(kept) + " VERSION=" + shell_quote(dir + "/ansilove-version") +
                  " xargs -P 4 -d '\\n' -I{} sh -c {} < " + shell_quote(dir + "/draw.txt"),
              &st);
  // xargs ends with 0 only if each command did, and the script's status is that of its last copy
  // or drawing.
  return st == 0;
}

// Goes by pixel rows from the top, so of two differing cells in one text row the one that differs
// higher up is reported. A difference at pixel 17,35 is column 2 (17 / 8), row 2 (35 / 16).
std::string first_cell_difference(const Image& a, const Image& b, int cols) {
  const int h = a.height < b.height ? a.height : b.height;
  const int w = cols * 8;
  // Limited to the narrower image, so that the comparison does not run on into the next row.
  const int span = std::min({w, a.width, b.width});
  for (int y = 0; y < h; ++y) {
    // Most rows are alike: one comparison of the row first.
    if (span > 0 && std::memcmp(&a.pixels[static_cast<std::size_t>(y) * a.width],
                                &b.pixels[static_cast<std::size_t>(y) * b.width], span * sizeof a.pixels[0]) == 0)
      continue;
    for (int x = 0; x < w && x < a.width && x < b.width; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "column %d row %d (pixel %d,%d: %06x against %06x)", x / 8, y / 16, x, y,
                      a.at(x, y), b.at(x, y));
        return buf;
      }
  }
  return "";
}

}  // namespace test
