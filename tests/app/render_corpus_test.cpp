// zeb --render against ansilove on the corpus of real pictures: every file
// drawn pixel for pixel as ansilove draws it, in all 80 columns of the
// Canvas's 400 rows, iCE pictures with iCE colours on both sides.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "pc/font.h"
#include "support/ansilove.h"
#include "support/corpus.h"
#include "support/run.h"
#include "support/shell.h"

namespace {

// Files that the two programs read differently, and why.
struct Known {
  // Bare file name without a directory; known_reason() compares it exactly, case included, with
  // the last component of the corpus path.
  const char* file;
  const char* why;
};
// An entry excuses whatever difference its file shows, not just the one described. Both images
// must still be readable and ours the right width, as those checks come before the lookup.
const Known kKnown[] = {
    {"a2u8--blues.ans", "ANSI music: ansilove reads past ESC[M to the B of the tune, a cursor down, and draws what "
                        "follows a row lower"},
    {"a2u8--xmasu.ans", "an animation of 67 screen clears, ESC[P, ESC[T and ESC[2J on green: the reader keeps "
                        "the clears' colour over the whole Canvas, ansilove draws the frames over each other"},
    {"ansilove--yop-ANSilove.ans", "ansilove adds the bright bit again on ESC[1m while bright is on, drawing dark"},
    {"retrotxt--long-string.ans", "ansilove adds the bright bit again on ESC[1m while bright is on, drawing dark"},
    {"durdraw--file_id.utf8.ans", "UTF-8 text with xterm 256-colour sequences; ansilove draws the sequences as text"},
    {"durdraw--indyz-kali.utf8.ans", "UTF-8 text, which ansilove draws byte by byte as code page 437"},
    {"enigma--40col-MAILMNU.ANS", "24-bit colour sequences (ESC[...t), which ansilove honours and 16 colours cannot hold"},
    {"pablodraw--Pencil.ans", "24-bit colour sequences (ESC[...t), which ansilove honours and 16 colours cannot hold"},
    {"pablodraw--README.ans", "24-bit colour sequences (ESC[...t), which ansilove honours and 16 colours cannot hold"},
    {"retrotxt--ZII-RTXT.ans", "24-bit colour sequences (ESC[...t), which ansilove honours and 16 colours cannot hold"},
    {"retrotxt--testcase.ans", "24-bit colour sequences (ESC[...t), which ansilove honours and 16 colours cannot hold"},
    {"moebius--alpha-king-moebius-masked.ans", "SAUCE without SUB: ansilove draws the record and its comment as text"},
    {"moebius--controlcharacters.ans", "TAB writes blanks in the colours in force and SUB ends the picture; "
                                       "ansilove moves over the cells and draws on after SUB"},
    {"phm--Apple_II_(80x25).ans", "bright colours as ESC[90-97m and ESC[100-107m, which ansilove does not draw"},
    {"phm--Palettes-CGA.ans", "palette strings (ESC]4;...BEL), which the reader skips and ansilove draws as text"},
    {"retrotxtgo--ansi-proof.ans", "SGR 39 and 49 (default colours), which ansilove ignores, and SGR 8 (hidden), "
                                   "which ansilove ignores"},
    {"x84--plant-256.ans", "UTF-8 text with xterm 256-colour sequences; ansilove draws each UTF-8 byte as a "
                           "character and misreads the colours"},
};

// Null means the file is not listed, and the test then turns a difference into a failure.
const char* known_reason(const std::string& name) {
  for (const Known& k : kKnown)
    if (name == k.file) return k.why;
  return nullptr;
}

// In pixels: 400 rows of 16 make 6400. Anything ansilove draws lower has no counterpart in the
// Canvas.
constexpr int kCompareHeight = CANVAS_ROWS * GLYPH_HEIGHT;

// Rows below the shorter image (within the Canvas's rows) must show nothing
// in the taller one: ansilove draws the row its cursor ends on, the editor
// only down to its lowest visible row.
std::string extra_rows_difference(const test::Image& a, const test::Image& b) {
  // With equal heights this picks b, but the loop below then starts at its end and the result is
  // empty.
  const test::Image& tall = a.height > b.height ? a : b;
  // With images of 3 and 5 rows the scan starts at pixel row 48 and ends at 79.
  const int from = a.height < b.height ? a.height : b.height;
  for (int y = from; y < tall.height && y < kCompareHeight; ++y)
    for (int x = 0; x < CANVAS_COLS * GLYPH_WIDTH; ++x)
      if (tall.at(x, y) != 0) {
        char buf[100];
        // The row counts from 0, so y = 70 is reported as row 4. The heights keep the order of the
        // arguments, whichever image is taller.
        std::snprintf(buf, sizeof buf, "row %d shows something in only one of them (%d against %d rows)",
                      y / GLYPH_HEIGHT, a.height / GLYPH_HEIGHT, b.height / GLYPH_HEIGHT);
        return buf;
      }
  return "";
}

}  // namespace

// Works in two passes joined by the index i, which names the images and selects the iCE flag, so
// files must keep its order between them. A failed ASSERT ends the whole test, while a differing
// picture is only recorded.
TEST(RenderCorpus, EveryFileAsAnsiloveDrawsIt) {
  if (!test::have_ansilove()) GTEST_SKIP() << "ansilove is not installed (scripts/install-deps.sh installs it)";
  const auto files = test::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpus_dir();
  const std::string dir = test::temp_dir();
  // Ours first, in this process (which also tells whether the file is
  // iCE); then every ansilove drawing at once, a few at a time.
  std::vector<bool> ice_file(files.size());
  std::vector<test::AnsiloveJob> jobs;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Numbered rather than named after the picture, so equal file names in different folders could
    // not overwrite each other.
    const std::string ours = dir + "/ours" + std::to_string(i) + ".png";
    ASSERT_EQ(test::run({"--render", files[i].string(), ours}), 0) << files[i];
    // Read straight after the run, before the next file's run can change the setting.
    ice_file[i] = ice_colours_on();
    jobs.push_back({files[i].string(), dir + "/theirs" + std::to_string(i) + ".png", ice_file[i] ? "-i" : ""});
  }
  // Has to finish before the second pass, which reads the images these jobs write.
  ASSERT_TRUE(test::ansilove_each(jobs, dir)) << "ansilove failed on some file";
  int same = 0, known = 0;
  std::string report, longer;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string name = files[i].filename().string();
    test::Image a, b;
    std::string error;
    ASSERT_TRUE(test::read_png(dir + "/ours" + std::to_string(i) + ".png", a, &error)) << name << ": " << error;
    ASSERT_TRUE(test::read_png(dir + "/theirs" + std::to_string(i) + ".png", b, &error)) << name << ": " << error;
    // 80 columns of 8 pixels make 640, as far across as extra_rows_difference() reads.
    ASSERT_EQ(a.width, CANVAS_COLS * GLYPH_WIDTH) << name;
    // Only noted for the summary; the file is still compared on the rows the Canvas has.
    if (b.height > kCompareHeight) longer += " " + name;
    std::string diff = test::first_cell_difference(a, b, CANVAS_COLS);
    // Runs only when the cell comparison found nothing, so diff keeps the first finding and stays
    // empty for a match.
    if (diff.empty()) diff = extra_rows_difference(a, b);
    const char* why = known_reason(name);
    if (diff.empty()) {
      ++same;
      // An outdated entry is reported without failing the test, and its file counts as the same.
      if (why) report += "  " + name + " is now drawn the same; it need no longer be listed\n";
    } else if (why) {
      ++known;
      report += "  " + name + ": " + why + "\n    first at " + diff + "\n";
    } else {
      // Does not stop the loop, so one run lists every unexpected difference and still prints the
      // summary.
      ADD_FAILURE() << name << (ice_file[i] ? " (iCE)" : "") << ": " << diff;
    }
  }
  // Files in neither count are the failures above: 80 files with 61 same and 17 known would leave
  // 2.
  std::printf("%d of %zu files drawn as ansilove draws them (longer than %d rows, compared on those:%s);\n"
              "%d differ for known reasons:\n%s",
              same, files.size(), CANVAS_ROWS, longer.c_str(), known, report.c_str());
  // (UTF-8 pictures, read as UTF-8, are among those ansilove draws otherwise.)
  EXPECT_GE(same, 61) << "most of the corpus should be drawn the same";
}
