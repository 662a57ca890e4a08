// A save of a file with several names, killed at each step of writing over
// it in place: the next start on that file tidies what the save left and,
// where the file holds a mix of old and new bytes, offers the complete copy
// the save kept; restoring it gives every name the whole new picture.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "files/ansi_writer.h"
#include "files/files_fixture.h"
#include "support/child.h"
#include "support/disk_steps.h"
#include "support/run.h"
#include "app/app.h"

namespace {

namespace fs = std::filesystem;

class InterruptedSave : public test::FilesTest {
 protected:
  // zeb --play on script with FILE pic; true when the script ran out.
  bool start_on(const std::string& pic, const std::string& script) {
    const std::string script_path = test::write_file(path("script.txt"), script);
    return test::run_app({"--play", script_path, pic}).end == app::RunEnd::script_exhausted;
  }
  // The names in work other than the picture's two.
  static std::vector<std::string> left_in(const std::string& work) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(work)) {
      const std::string n = e.path().filename().string();
      if (n != "pic.ans" && n != "other.ans") v.push_back(n);
    }
    return v;
  }
};

TEST_F(InterruptedSave, StartOffersTheCopyOfASaveCutShort) {
  draw_huge_picture();
  ASSERT_TRUE(save_as(path("reference.ans")));
  const std::string fresh = bytes(path("reference.ans"));
  int torn = 0, offered = 0, restored = 0;
  bool finished = false;
  for (int crash_at = 1; crash_at < 60 && !finished; ++crash_at) {
    SCOPED_TRACE("crash at step " + std::to_string(crash_at));
    const std::string work = path("work" + std::to_string(crash_at));
    fs::create_directory(work);
    const std::string pic = work + "/pic.ans", other = work + "/other.ans";
    test::write_file(pic, "the old picture");
    ASSERT_EQ(::link(pic.c_str(), other.c_str()), 0);
    // The run of the last round left its own picture: drawn again first.
    const int status = test::disk_steps::save_killed_at(crash_at, pic, [&] { draw_huge_picture(); });
    ASSERT_NE(status, -1);
    finished = WIFEXITED(status);
    const std::string now = bytes(pic);
    const bool is_torn = now != "the old picture" && now != fresh;
    torn += is_torn;
    // The save's complete copy, when it stayed and holds what the file does not.
    bool offer = false;
    for (const std::string& n : left_in(work))
      if (n.ends_with(".zeb-copy") && bytes(work + "/" + n) == fresh && now != fresh) offer = true;
    if (is_torn) {
      EXPECT_TRUE(offer) << "the picture is in no file";
    }
    // With such a copy the start asks (the screen shows the question while
    // it waits for the answer) and is answered yes; else it asks nothing.
    const std::string snap = work + ".snap";
    ASSERT_TRUE(start_on(pic, "poll 100\nsnap " + snap + "\nkey y\npoll 100\n"));
    const std::string screen = bytes(snap);
    std::string row11;
    for (int c = 0; c < 80; ++c) row11 += screen[static_cast<std::size_t>((11 * 80 + c) * 2)];
    EXPECT_EQ(row11.find("was cut short. Restore its copy? [YES]/N") != std::string::npos, offer) << row11;
    if (offer) {
      EXPECT_EQ(bytes(pic), fresh) << "the copy was not restored";
      restored += bytes(pic) == fresh;
      ++offered;
    } else {
      EXPECT_EQ(bytes(pic), now);
    }
    EXPECT_EQ(bytes(other), bytes(pic));  // still one file under two names
    // Nothing is left: no temporary file, no copy.
    const std::vector<std::string> left = left_in(work);
    EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << left[0];
  }
  EXPECT_TRUE(finished) << "the save never ran to its end";
  EXPECT_GE(torn, 2);
  EXPECT_EQ(restored, offered);
}

// Answered no, the file is loaded as it is and the copy stays for later.
TEST_F(InterruptedSave, AnsweredNoTheCopyStays) {
  const long gone = test::gone_pid();
  const std::string pic = path("pic.ans");
  test::write_file(pic, "torn");
  const std::string copy = path(".pic.ans." + std::to_string(gone) + "-0.zeb-copy");
  test::write_file(copy, "whole");
  const std::string temp = path(".pic.ans." + std::to_string(gone) + "-1.zeb-tmp");
  test::write_file(temp, "half");
  ASSERT_TRUE(start_on(pic, "poll 100\nkey n\npoll 100\n"));
  EXPECT_EQ(bytes(pic), "torn");
  EXPECT_EQ(ch_at(0, 0), 't');
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(temp)) << "the temporary file of a gone save stays";
}

// The save was made under one name of the file; a start on its other name
// in the same directory finds the copy too (it is the same file), and yes
// restores it under both.
TEST_F(InterruptedSave, StartOnTheOtherNameOffersTheCopy) {
  const long gone = test::gone_pid();
  const std::string pic = path("pic.ans"), other = path("other.ans");
  test::write_file(pic, "torn");
  ASSERT_EQ(::link(pic.c_str(), other.c_str()), 0);
  const std::string copy = path(".pic.ans." + std::to_string(gone) + "-0.zeb-copy");
  test::write_file(copy, "whole");
  ASSERT_TRUE(start_on(other, "poll 100\nkey y\npoll 100\n"));
  EXPECT_EQ(bytes(other), "whole");
  EXPECT_EQ(bytes(pic), "whole");
  EXPECT_FALSE(fs::exists(copy));
}

}  // namespace
