// Real ANSI art as an independent reader draws it: every corpus file, loaded
// by the editor, holds in columns 0-79 of its first 400 rows the cells that
// ansilove draws of the same file (in iCE colours where the editor shows
// the file in them). The two are compared as pictures: each
// Canvas cell is drawn with ansilove's own glyphs and colours (taken from a
// picture ansilove draws of every glyph in every colour) and must match
// ansilove's cell pixel for pixel, so that a blank and a full block in the
// background colour, say, count as the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/ice_colours.h"
#include "files/ansi_reader.h"
#include "files/files_fixture.h"
#include "support/ansilove.h"
#include "support/corpus.h"
#include "support/shell.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCellW = 8, kCellH = 16;  // ansilove's 80x25 font, 8 pixels wide
constexpr int kRows = CANVAS_ROWS;

using Picture = test::Image;

// ansilove's colours and glyphs, learnt from a picture it draws.
struct Oracle {
  std::uint32_t colour[16];
  std::uint16_t glyph[256][kCellH];  // bit x set: pixel x of the row in the foreground
  bool known[256];
};

// Bytes that an ANSI reader takes as controls, never as glyphs.
bool is_control(int b) { return b == 0x09 || b == 0x0A || b == 0x0D || b == 0x1A || b == 0x1B; }

// Row 0: the 16 colours as full blocks; rows 1-16: every byte as a glyph in
// bright white on black, 16 to a row (controls as blanks).
std::string calibration_file() {
  static const char digits[] = "04261537";
  std::string s;
  for (int k = 0; k < 16; ++k) {
    s += std::string("\x1b[0;") + (k >= 8 ? "1;" : "") + "3" + digits[k & 7] + "m\xdb";
  }
  s += "\r\n\x1b[0;1;37m";
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      int b = r * 16 + c;
      s.push_back(is_control(b) ? ' ' : static_cast<char>(b));
    }
    s += "\r\n";
  }
  return s;
}

bool learn(const std::string& dir, Oracle& o) {
  test::write_file(dir + "/calibration.ans", calibration_file());
  Picture pic;
  if (!test::ansilove(dir + "/calibration.ans", dir + "/calibration.png") ||
      !test::read_png(dir + "/calibration.png", pic))
    return false;
  for (int k = 0; k < 16; ++k) o.colour[k] = pic.at(k * kCellW + kCellW / 2, kCellH / 2);
  for (int b = 0; b < 256; ++b) {
    o.known[b] = !is_control(b);
    const int x0 = (b % 16) * kCellW, y0 = (1 + b / 16) * kCellH;
    for (int y = 0; y < kCellH; ++y) {
      o.glyph[b][y] = 0;
      for (int x = 0; x < kCellW; ++x)
        if (pic.at(x0 + x, y0 + y) == o.colour[15]) o.glyph[b][y] |= static_cast<std::uint16_t>(1u << x);
    }
  }
  return true;
}

// PabloDraw files restate each colour as 24-bit RGB (ESC[1;R;G;Bt), which
// ansilove draws: 0,0,171 for the palette's 0,0,170, say, or a palette of
// the file's own. Every pixel is taken as the palette colour nearest to it,
// as the editor takes those colours.
void snap_to_palette(const Oracle& o, Picture& pic) {
  auto part = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  std::map<std::uint32_t, std::uint32_t> nearest;
  std::uint32_t last = 0, last_snapped = 0;  // pixels come in runs of one colour
  bool have_last = false;
  for (std::uint32_t& px : pic.pixels) {
    if (have_last && px == last) {
      px = last_snapped;
      continue;
    }
    last = px;
    have_last = true;
    auto it = nearest.find(px);
    if (it == nearest.end()) {
      std::uint32_t best = o.colour[0];
      long best_d = -1;
      for (std::uint32_t c : o.colour) {
        long d = 0;
        for (int shift : {0, 8, 16}) d += static_cast<long>(part(c, shift) - part(px, shift)) * (part(c, shift) - part(px, shift));
        if (best_d < 0 || d < best_d) best_d = d, best = c;
      }
      it = nearest.emplace(px, best).first;
    }
    px = last_snapped = it->second;
  }
}

// True when the Canvas cell, drawn as ansilove draws, looks like the pixels
// of its cell in pic (black beyond the picture's end).
bool cell_matches(const Oracle& o, const Picture& pic, int col, int row) {
  const std::uint8_t* cell = canvas_cell(col, row);
  const std::uint32_t fg = o.colour[cell[1] & 0x0F], bg = o.colour[shown_background(cell[1])];
  if ((col + 1) * kCellW <= pic.width && (row + 1) * kCellH <= pic.height) {
    // Within the picture (nearly every cell): row by row, without the
    // bounds of each pixel.
    for (int y = 0; y < kCellH; ++y) {
      const std::uint32_t* px = &pic.pixels[static_cast<std::size_t>(row * kCellH + y) * pic.width + col * kCellW];
      const unsigned bits = o.known[cell[0]] ? o.glyph[cell[0]][y] : 0;
      for (int x = 0; x < kCellW; ++x)
        if (px[x] != (bits >> x & 1 ? fg : bg)) return false;
    }
    return true;
  }
  for (int y = 0; y < kCellH; ++y)
    for (int x = 0; x < kCellW; ++x) {
      const int px = col * kCellW + x, py = row * kCellH + y;
      const std::uint32_t want = px < pic.width && py < pic.height ? pic.at(px, py) : o.colour[0];
      const bool on = o.known[cell[0]] && (o.glyph[cell[0]][y] >> x & 1);
      if ((on ? fg : bg) != want) return false;
    }
  return true;
}

// What ansilove's cell shows, as "ch/attr" (a guess among equal looks),
// for the report of a difference.
std::string decode(const Oracle& o, const Picture& pic, int col, int row) {
  if ((row + 1) * kCellH > pic.height) return "beyond the picture";
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      if (!o.known[b]) continue;
      bool ok = true;
      for (int y = 0; y < kCellH && ok; ++y)
        for (int x = 0; x < kCellW && ok; ++x) {
          const bool on = o.glyph[b][y] >> x & 1;
          ok = pic.at(col * kCellW + x, row * kCellH + y) == o.colour[on ? (a & 15) : (a >> 4)];
        }
      if (ok) {
        char t[32];
        std::snprintf(t, sizeof t, "%02x/%02x", b, a);
        return t;
      }
    }
  return "?";
}

// The files the comparison skips, and why: where ansilove departs from the
// DOS ANSI behaviour that the editor keeps, where it ignores or misreads
// what today's files add (SGR 39 and 49, ESC[90-97m and ESC[100-107m, 256
// colours, cursor moves and erases beyond the DOS set, UTF-8: the reader's
// tables of cases are the reference for those), or the editor keeps a rule
// of its own. Each must still differ, or it belongs among the compared files.
const std::map<std::string, std::string> kDepartures = {
    {"a2u8--blues.ans",
     "ANSI music (ESC[M then notes): ansilove reads past the final byte M to the B of the notes, a cursor down"},
    {"a2u8--xmasu.ans", "ESC[2J on a coloured background: ansilove clears to black, DOS fills the screen in the colour"},
    {"ansilove--yop-ANSilove.ans", "SGR 1 on an already bright colour: ansilove adds 8 again and draws the dark colour"},
    {"retrotxt--long-string.ans", "SGR 1 on an already bright colour: ansilove draws the dark colour"},
    {"retrotxtgo--ansi-proof.ans",
     "SGR 39 and 49 (default colours), which ansilove ignores; SGR 1 on an already bright colour, and SGR 7 kept by "
     "ansilove as a mode for later colours (ended by 27)"},
    {"durdraw--file_id.utf8.ans",
     "UTF-8, which ansilove draws byte by byte; and sequences longer than 14 bytes (ESC[38;5;92;48;5;0m): ansilove "
     "gives up on them and draws them as text"},
    {"durdraw--indyz-kali.utf8.ans", "UTF-8, which ansilove draws byte by byte as code page 437"},
    {"moebius--alpha-king-moebius-masked.ans",
     "SAUCE comments without a SUB before them: ansilove cuts 129 bytes off and draws the rest of the comment block and "
     "record as text"},
    {"moebius--controlcharacters.ans", "a lone CR: the editor goes down a row, ansilove ignores it"},
    {"x84--plant-256.ans",
     "UTF-8 text with xterm 256-colour sequences: ansilove draws each byte of UTF-8 as a character and misreads "
     "ESC[38;5;Nm"},
    {"phm--Apple_II_(80x25).ans",
     "bright colours as ESC[90-97m and ESC[100-107m, which ansilove does not draw; and OSC 8 links, which ansilove "
     "draws as text"},
    {"phm--Palettes-CGA.ans", "OSC 4 palette strings (ESC]4;n;rgb:...BEL), which ansilove draws as text"},
};

// ansilove draws each file into dir/NAME.png; with iCE colours for the
// names in ice.
bool draw_with_ansilove(const std::vector<fs::path>& files, const std::string& dir,
                        const std::vector<std::string>& ice = {}) {
  std::vector<test::AnsiloveJob> jobs;
  for (const fs::path& f : files) {
    const std::string name = f.filename().string();
    const bool on = std::find(ice.begin(), ice.end(), name) != ice.end();
    jobs.push_back({f.string(), dir + "/" + name + ".png", on ? "-i" : ""});
  }
  return test::ansilove_each(jobs, dir);
}

// The cells of columns 0-79, rows 0-399, where two pictures differ (black
// beyond the end of either).
int differing_cells(const Oracle& o, const Picture& a, const Picture& b, int* first_col, int* first_row) {
  auto px = [&o](const Picture& p, int x, int y) { return x < p.width && y < p.height ? p.at(x, y) : o.colour[0]; };
  // A row of cells whose pixel rows are alike in both, as a whole, has no
  // cell that differs: most rows are, and need no look cell by cell. Below
  // both pictures both are black.
  auto rows_alike = [&](int r) {
    const int w = CANVAS_COLS * kCellW, y0 = r * kCellH;
    if (y0 >= a.height && y0 >= b.height) return true;
    if (a.width < w || b.width < w || a.height < y0 + kCellH || b.height < y0 + kCellH) return false;
    for (int y = y0; y < y0 + kCellH; ++y)
      if (std::memcmp(&a.pixels[static_cast<std::size_t>(y) * a.width], &b.pixels[static_cast<std::size_t>(y) * b.width],
                      w * sizeof a.pixels[0]) != 0)
        return false;
    return true;
  };
  int bad = 0;
  for (int r = 0; r < kRows; ++r) {
    if (rows_alike(r)) continue;
    for (int c = 0; c < CANVAS_COLS; ++c) {
      bool same = true;
      for (int y = 0; y < kCellH && same; ++y)
        for (int x = 0; x < kCellW && same; ++x)
          same = px(a, c * kCellW + x, r * kCellH + y) == px(b, c * kCellW + x, r * kCellH + y);
      if (!same && bad++ == 0) *first_col = c, *first_row = r;
    }
  }
  return bad;
}

// The files that the editor, having loaded them, shows in iCE colours (by
// their SAUCE record or ESC[?33h).
std::vector<std::string> shown_in_ice(const std::vector<fs::path>& files) {
  std::vector<std::string> ice;
  for (const fs::path& f : files) {
    core::reset_all_state();
    set_file_name(f.c_str());
    if (read_ansi() && ice_colours_on()) ice.push_back(f.filename().string());
  }
  return ice;
}

using CorpusAsAnsilove = test::FilesTest;

TEST_F(CorpusAsAnsilove, EveryFileShowsTheCellsAnsiloveDraws) {
  std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  if (!test::have_ansilove()) GTEST_SKIP() << "ansilove is not installed (Debian: ansilove)";
  Oracle oracle;
  ASSERT_TRUE(learn(dir, oracle)) << "ansilove could not draw the calibration picture";
  ASSERT_NE(oracle.colour[0], oracle.colour[15]);
  for (int y = 0; y < kCellH; ++y) ASSERT_EQ(oracle.glyph[0xDB][y], 0xFF) << "the full block, row " << y;

  const std::vector<std::string> ice = shown_in_ice(files);
  ASSERT_TRUE(draw_with_ansilove(files, dir, ice));

  std::string skipped;
  int compared = 0;
  for (const fs::path& f : files) {
    const std::string name = f.filename().string();
    Picture pic;
    ASSERT_TRUE(test::read_png(dir + "/" + name + ".png", pic)) << name << ": ansilove drew nothing";
    snap_to_palette(oracle, pic);
    core::reset_all_state();
    set_file_name(f.c_str());
    ASSERT_TRUE(read_ansi()) << name;
    ASSERT_EQ(ice_colours_on(), std::count(ice.begin(), ice.end(), name) == 1) << name;
    int bad = 0, first_col = -1, first_row = -1;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < CANVAS_COLS; ++c)
        if (!cell_matches(oracle, pic, c, r)) {
          if (bad++ == 0) first_col = c, first_row = r;
          // ZEB_CORPUS_DEBUG=NAME lists the cells of that file that differ.
          const char* debug = std::getenv("ZEB_CORPUS_DEBUG");
          if (debug && name == debug && bad < 200)
            std::printf("  %d,%d: editor %02x/%02x, ansilove %s\n", c, r, canvas_cell(c, r)[0], canvas_cell(c, r)[1],
                        decode(oracle, pic, c, r).c_str());
        }
    std::printf("%-45s %5d cells differ\n", name.c_str(), bad);
    auto departure = kDepartures.find(name);
    if (departure != kDepartures.end()) {
      skipped += "  " + name + ": " + departure->second + "\n";
      EXPECT_GT(bad, 0) << name << " now matches ansilove: take it off the list of departures";
      continue;
    }
    ++compared;
    EXPECT_EQ(bad, 0) << name << ": " << bad << " cells differ from ansilove's, the first at column "
                      << first_col << ", row " << first_row;
  }
  std::printf("%d files compared; skipped:\n%s", compared, skipped.c_str());
}

// The writer's rows that end in column 80 have no line end: ansilove, like
// the reader, goes on at the next row after the 80th character. A picture
// of such rows (alone, after a full row, before an empty one, as the last
// one) saved and drawn by ansilove shows every cell where it stood.
TEST_F(CorpusAsAnsilove, SavedColumnEightyIsWhereAnsiloveDrawsIt) {
  if (!test::have_ansilove()) GTEST_SKIP() << "ansilove is not installed (Debian: ansilove)";
  Oracle oracle;
  ASSERT_TRUE(learn(dir, oracle)) << "ansilove could not draw the calibration picture";
  cell(79, 0, 'a', 0x0E);
  text(0, 1, std::string(40, 'b') + std::string(40, 'c'), 0x1F);
  cell(79, 2, ' ', 0x40);
  cell(0, 4, 'd', 0x0C);
  cell(79, 4, 'e', 0x0A);
  cell(79, 5, 0xDB, 0x09);
  cell(0, 6, 'f', 0x0F);
  cell(79, 7, 'g', 0x0F);
  const std::string saved = save();
  ASSERT_EQ(saved.find("\r\n\r\n"), std::string::npos) << "no row is written as two";
  ASSERT_TRUE(test::ansilove(path("out.ans"), path("out.png")));
  Picture pic;
  ASSERT_TRUE(test::read_png(path("out.png"), pic));
  for (int r = 0; r <= 8; ++r)
    for (int c = 0; c < CANVAS_COLS; ++c) EXPECT_TRUE(cell_matches(oracle, pic, c, r)) << c << "," << r;
}

// The same through the program itself: zeb --render-dir draws every file as
// the editor shows it, with its own font, and each picture must match
// ansilove's in those cells. A file the editor shows in iCE colours is drawn
// by ansilove in iCE colours too.
TEST_F(CorpusAsAnsilove, RenderedFilesLookAsAnsiloveDrawsThem) {
  std::vector<fs::path> files = test::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  if (!test::have_ansilove()) GTEST_SKIP() << "ansilove is not installed (Debian: ansilove)";
  Oracle oracle;
  ASSERT_TRUE(learn(dir, oracle)) << "ansilove could not draw the calibration picture";

  const std::vector<std::string> ice = shown_in_ice(files);
  ASSERT_TRUE(draw_with_ansilove(files, dir, ice));
  fs::create_directory(dir + "/zeb");
  const std::string render = test::shell_quote(ZEB_BINARY) + " --render-dir " + test::shell_quote(test::corpus_dir()) + " " +
                             test::shell_quote(dir + "/zeb") + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(render.c_str()), 0);

  int compared = 0;
  for (const fs::path& f : files) {
    const std::string name = f.filename().string();
    Picture theirs, ours;
    ASSERT_TRUE(test::read_png(dir + "/" + name + ".png", theirs)) << name << ": ansilove drew nothing";
    ASSERT_TRUE(test::read_png(dir + "/zeb/" + name + ".png", ours)) << name << ": zeb --render drew nothing";
    snap_to_palette(oracle, theirs);
    snap_to_palette(oracle, ours);
    int first_col = -1, first_row = -1;
    const int bad = differing_cells(oracle, ours, theirs, &first_col, &first_row);
    if (kDepartures.count(name)) {
      EXPECT_GT(bad, 0) << name << " now matches ansilove: take it off the list of departures";
      continue;
    }
    ++compared;
    EXPECT_EQ(bad, 0) << name << (std::count(ice.begin(), ice.end(), name) ? " (iCE)" : "") << ": " << bad
                      << " cells differ from ansilove's, the first at column " << first_col << ", row " << first_row;
  }
  std::printf("%d rendered files compared (%zu in iCE colours), %zu skipped as above\n", compared, ice.size(),
              kDepartures.size());
}

}  // namespace
