// cmake --install into a temporary prefix: the program, its help file, the
// manual page, the desktop entry and its icon, each checked with the tool
// that reads it; the installed program finds its help file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/run.h"
#include "support/shell.h"

namespace fs = std::filesystem;

namespace {

// Runs a shell command with its output in dir/out and dir/err; the status.
int sh(const std::string& dir, const std::string& command) {
  const int st = std::system(("(" + command + ") >" + dir + "/out 2>" + dir + "/err </dev/null").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Each test installs into a prefix of its own (tests run side by side).
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::temp_dir();
    prefix_ = dir_ + "/prefix";
    ASSERT_EQ(sh(dir_, std::string(ZEB_CMAKE) + " --install " + ZEB_BUILD_DIR + " --prefix " + prefix_), 0)
        << test::read_text(dir_ + "/err");
  }
  std::string dir_, prefix_;
};

TEST_F(Install, FilesInTheirPlaces) {
  for (const char* f : {"bin/zeb", "share/zeb/zeb4doc.bin", "share/man/man1/zeb.1", "share/applications/zeb.desktop",
                        "share/icons/hicolor/64x64/apps/zeb.png", "share/mime/packages/zeb.xml", "share/doc/zeb/LICENSE"})
    EXPECT_TRUE(fs::is_regular_file(prefix_ + "/" + f)) << f;
  // The icon is a 64 x 64 PNG: its signature, then the width and height of
  // its header chunk.
  const auto png = test::read_file(prefix_ + "/share/icons/hicolor/64x64/apps/zeb.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19], 64);
  EXPECT_EQ(png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23], 64);
}

TEST_F(Install, InstalledProgramRunsAndFindsItsHelpFile) {
  const std::string zeb = prefix_ + "/bin/zeb";
  const test::Outcome help = test::run_zeb(dir_, "--help");
  ASSERT_EQ(sh(dir_, "ASAN_OPTIONS=detect_leaks=0 " + zeb + " --help"), 0);
  EXPECT_EQ(test::read_text(dir_ + "/out"), help.out);
  EXPECT_NE(help.out.find("--optimize"), std::string::npos);

  // Help in the menu bar: the viewer shows the installed file's first page.
  // The built one beside the build's program is out of its reach.
  const std::string snap = dir_ + "/snap", script = dir_ + "/script";
  test::write_file(script, "poll 20\nsnap " + snap + "\n");
  ASSERT_EQ(sh(dir_, "ASAN_OPTIONS=detect_leaks=0 " + zeb + " --play " + script), 0);
  const auto bar = test::read_file(snap);
  ASSERT_EQ(bar.size(), 4000u);
  std::string row0;
  for (int c = 0; c < 80; ++c) row0.push_back(static_cast<char>(bar[c * 2]));
  const std::size_t col = row0.find("Help");
  ASSERT_NE(col, std::string::npos) << row0;
  const std::string at = std::to_string(col * 8 + 12) + " 8";
  test::write_file(script, "poll 20\nto " + at + "\npoll 20\nbuttons 1\npoll 20\nbuttons 0\npoll 50\nsnap " + snap + "\n");
  ASSERT_EQ(sh(dir_, "cd / && ASAN_OPTIONS=detect_leaks=0 " + zeb + " --play " + script), 0);
  const auto shown = test::read_file(snap);
  const auto file = test::read_file(prefix_ + "/share/zeb/zeb4doc.bin");
  ASSERT_EQ(shown.size(), 4000u);
  ASSERT_GT(file.size(), 160u * 22);
  for (int r = 1; r <= 22; ++r)
    for (int c = 0; c < 20; ++c)
      ASSERT_EQ(shown[r * 160 + c * 2], file[(r - 1) * 160 + c * 2]) << "cell " << c << "," << r;
}

TEST_F(Install, ManualPageReads) {
  if (!test::have_program("man")) GTEST_SKIP() << "no man (man-db)";
  ASSERT_EQ(sh(dir_, "MANWIDTH=80 man --warnings -l " + prefix_ + "/share/man/man1/zeb.1"), 0);
  EXPECT_EQ(test::read_text(dir_ + "/err"), "");
  const std::string page = test::read_text(dir_ + "/out");
  for (const char* says : {"NAME", "SYNOPSIS", "OPTIONS", "--optimize", "--render", "--play", "--console=window",
                           "SCRIPT FORMAT", "snap FILE", "FILES", "zeb4doc.bin", "optansis.log", "EXIT STATUS",
                           "SIGNALS", "SIGTERM", "RESCUE FILE", "zeb-rescue-N.ans", "UTF-8"})
    EXPECT_NE(page.find(says), std::string::npos) << says;
}

TEST_F(Install, DesktopEntryValidates) {
  if (!test::have_program("desktop-file-validate")) GTEST_SKIP() << "no desktop-file-validate (desktop-file-utils)";
  const std::string entry = prefix_ + "/share/applications/zeb.desktop";
  EXPECT_EQ(sh(dir_, "desktop-file-validate " + entry), 0) << test::read_text(dir_ + "/out");
  EXPECT_EQ(test::read_text(dir_ + "/out"), "");
  const std::string text = test::read_text(entry);
  // Opens .ans files, in a window.
  EXPECT_NE(text.find("MimeType=text/x-ansi;"), std::string::npos);
  EXPECT_NE(text.find("Exec=zeb --console=window %f"), std::string::npos);
  EXPECT_NE(text.find("Terminal=false"), std::string::npos);
  EXPECT_NE(test::read_text(prefix_ + "/share/mime/packages/zeb.xml").find("<glob pattern=\"*.ans\"/>"),
            std::string::npos);
}

}  // namespace
