// Told to end by SIGTERM or SIGHUP, the editor writes a picture that no file
// holds to a new rescue file, names it on standard error, and exits.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "files/files_fixture.h"
#include "support/child.h"
#include "ui/ui_script.h"

namespace {

namespace fs = std::filesystem;

class Rescue : public test::FilesTest {
 protected:
  // Runs zeb on script in dir (with extra arguments) until the script has
  // written "ready.bin", then sends signo; returns the exit status.
  int run_and_signal(const std::string& script, int signo, const std::vector<std::string>& extra = {}) {
    std::string script_path = test::write_file(path("script.txt"), script);
    std::vector<std::string> args = {"--play", script_path};
    args.insert(args.end(), extra.begin(), extra.end());
    test::Child zeb = test::start_zeb(args, dir, dir + "/stderr.txt");
    if (!test::wait_ready(zeb, path("ready.bin")) && !zeb.running()) {
      ADD_FAILURE() << "zeb ended before it was signalled: " << bytes(path("stderr.txt"));
      return -1;
    }
    ::kill(zeb.pid(), signo);
    return zeb.wait();
  }
  // The editor left polling after it is ready.
  static std::string script_after(const std::string& lines, const std::string& dir) {
    return test::ready_script(lines, dir + "/ready.bin");
  }
};

TEST_F(Rescue, ChangedPictureIsWrittenToTheLowestFreeName) {
  test::write_file(path("zeb-rescue-1.ans"), "someone else's");
  int status = run_and_signal(script_after("type Hello\n", dir), SIGTERM);
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_EQ(bytes(path("zeb-rescue-1.ans")), "someone else's");
  std::string rescued = bytes(path("zeb-rescue-2.ans"));
  EXPECT_NE(rescued.find("Hello"), std::string::npos) << shown(rescued);
  EXPECT_EQ(rescued.substr(0, 6), "\x1b[0;1m");
  std::string err = bytes(path("stderr.txt"));
  EXPECT_NE(err.find(fs::canonical(dir).string() + "/zeb-rescue-2.ans"), std::string::npos) << err;
}

TEST_F(Rescue, UnchangedPictureEndsWithoutAFile) {
  test::write_file(path("pic.ans"), "\x1b[31mloaded\r\n");
  EXPECT_EQ(run_and_signal(script_after("", dir), SIGHUP, {"pic.ans"}), 128 + SIGHUP);
  EXPECT_FALSE(fs::exists(path("zeb-rescue-1.ans")));
  EXPECT_EQ(bytes(path("stderr.txt")), "");
  // The same picture after an edit is rescued.
  std::error_code ec;
  fs::remove(path("ready.bin"), ec);
  EXPECT_EQ(run_and_signal(script_after("type !\n", dir), SIGHUP, {"pic.ans"}), 128 + SIGHUP);
  std::string rescued = bytes(path("zeb-rescue-1.ans"));
  EXPECT_NE(rescued.find("!\x1b[0;31moaded"), std::string::npos) << shown(rescued);  // typed over the l
}

// A picture saved after its edit is held by its file: no rescue file.
TEST_F(Rescue, SavedPictureEndsWithoutAFile) {
  test::write_file(path("pic.ans"), "\x1b[31mloaded\r\n");
  const std::string save = "poll 10\n" + uitest::choose(6, 10, 3) + uitest::at(40, 20);  // File, Save
  EXPECT_EQ(run_and_signal(script_after("type !\npoll 100\n" + save, dir), SIGTERM, {"pic.ans"}), 128 + SIGTERM);
  EXPECT_FALSE(fs::exists(path("zeb-rescue-1.ans")));
  EXPECT_EQ(bytes(path("stderr.txt")), "");
  EXPECT_NE(bytes(path("pic.ans")).find("!\x1b[0;31moaded"), std::string::npos) << shown(bytes(path("pic.ans")));
}

}  // namespace
