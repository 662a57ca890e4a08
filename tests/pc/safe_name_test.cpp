// Names shown on a terminal or written to a log keep no control character:
// C0, DEL and C1 (as UTF-8 or as a stray byte) become '?', the rest of a
// UTF-8 name stays as it is.
#include "pc/safe_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/run.h"

namespace {

TEST(SafeName, ControlCharactersBecomeQuestionMarks) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"plain.ans", "plain.ans"},
      {"a\x1b]0;owned\x07.ans", "a?]0;owned?.ans"},       // a title
      {"\x1b[2Jb.ans", "?[2Jb.ans"},                      // a cleared screen
      {"tab\tnl\ndel\x7f", "tab?nl?del?"},
      {"c1\xc2\x9b" "2J", "c1?2J"},                       // CSI as UTF-8: one character, one '?'
      {"stray\x9b" "2J", "stray?2J"},                     // CSI as a lone byte
      {"caf\xc3\xa9 \xe2\x96\x88\xf0\x9f\x8e\xa8", "caf\xc3\xa9 \xe2\x96\x88\xf0\x9f\x8e\xa8"},  // é █ and an emoji
      {"latin1 \xe9t\xe9", "latin1 \xe9t\xe9"},           // not UTF-8, but no control either
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},                   // U+00A0 is the first after the C1 range
      {"cut\xc2", "cut\xc2"},                             // a lead byte with nothing after it: no control
      {"overlong\xc0\x9b", "overlong\xc0?"},              // an overlong form is no character
  };
  for (const auto& c : cases) EXPECT_EQ(pc::safe_name(c.name), c.shown) << c.name;
}

// A crafted name reaches the terminal only made safe: in the error lines of
// --render-dir and --render and in the optimiser's log.
TEST(SafeName, CraftedNamesInBatchLines) {
  namespace fs = std::filesystem;
  const std::string dir = test::temp_dir();
  fs::create_directory(dir + "/art");
  fs::create_directory(dir + "/pngs");
  const std::string crafted = "x\x1b]0;owned\x07\x1b[2J\xc2\x9b" "6n\x9b.ans";
  fs::create_symlink("/nothing", dir + "/art/" + crafted);  // a line for it, whatever the run
  const auto clean = [](const std::string& s) {
    for (const unsigned char c : s)
      if ((c < 0x20 && c != '\n' && c != '\r') || c == 0x7f || (c >= 0x80 && c <= 0x9f)) return false;
    return true;
  };
  const test::Outcome png = test::run_zeb(dir, "--render-dir " + dir + "/art " + dir + "/pngs");
  EXPECT_NE(png.err.find("x?]0;owned??[2J?6n?.ans"), std::string::npos) << png.err;
  EXPECT_TRUE(clean(png.err));
  const test::Outcome one = test::run_zeb(dir, "--render '" + dir + "/art/" + crafted + "' " + dir + "/one.png");
  EXPECT_NE(one.err.find("x?]0;owned??[2J?6n?.ans"), std::string::npos) << one.err;
  EXPECT_TRUE(clean(one.err));
  const test::Outcome opt = test::run_zeb(dir, "--optimize " + dir + "/art");
  EXPECT_NE(opt.out.find("x?]0;owned??[2J?6n?.ans"), std::string::npos) << opt.out;
  EXPECT_TRUE(clean(opt.out));
}

// A picture whose name holds a control character gets no output (no new
// file gets such a name), and its line says why rather than "Invalid
// argument".
TEST(SafeName, ControlCharacterInAnInputNameSaysWhyNoOutput) {
  namespace fs = std::filesystem;
  const std::string dir = test::temp_dir();
  fs::create_directory(dir + "/art");
  fs::create_directory(dir + "/pngs");
  test::write_file(dir + "/art/e\x1bx.ans", "picture");
  const test::Outcome opt = test::run_zeb(dir, "--optimize " + dir + "/art");
  EXPECT_EQ(opt.status, 1);
  EXPECT_NE(opt.out.find("/art/e?x.ans not written: a control character in its name"), std::string::npos) << opt.out;
  const test::Outcome png = test::run_zeb(dir, "--render-dir " + dir + "/art " + dir + "/pngs");
  EXPECT_EQ(png.status, 1);
  EXPECT_NE(png.err.find("/pngs/e?x.ans.png: not written: a control character in its name"), std::string::npos)
      << png.err;
  EXPECT_TRUE(fs::is_empty(dir + "/pngs"));
}

}  // namespace
