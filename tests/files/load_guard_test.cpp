// Loads are bounded and stoppable: a file larger than any picture needs is
// read only up to the bound, with a line that says so; a signal that ends
// the editor ends a load of any size at once, with the rescue of a picture
// that no file held before the load.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/ansi_reader.h"
#include "files/files_fixture.h"
#include "files/load_guard.h"
#include "files/rescue.h"
#include "pc/end_request.h"
#include "support/child.h"
#include "support/process.h"
#include "support/wait.h"

namespace {

namespace fs = std::filesystem;

class LoadGuard : public test::FilesTest {
 protected:
  // A sparse file of size bytes: nothing but NULs, no disk used.
  std::string sparse(const std::string& name, off_t size) {
    const std::string p = path(name);
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return p;
  }
};

struct EndedHere {};

// The bound: a file of 1 GB is read only to 64 MB, and every batch says so.
TEST_F(LoadGuard, HugeFileIsReadOnlyToTheBound) {
  const std::string huge = sparse("huge.ans", off_t{1} << 30);
  set_file_name(huge.c_str());
  ASSERT_TRUE(read_ansi());
  EXPECT_TRUE(ansi_reader.stopped_at_bound);
  const std::string small = test::write_file(path("small.ans"), "small");
  set_file_name(small.c_str());
  ASSERT_TRUE(read_ansi());
  EXPECT_FALSE(ansi_reader.stopped_at_bound);

  const test::Outcome png = test::run_zeb(dir, "--render " + huge + " " + path("huge.png"));
  EXPECT_EQ(png.status, 0);
  EXPECT_EQ(png.err, "zeb: " + huge + ": only the first 64 MB were read\n");
  const test::Outcome opt = test::run_zeb(dir, "--optimize " + huge);
  EXPECT_NE(opt.out.find(" read only to 64 MB\r\n"), std::string::npos) << opt.out;
}

// Told to end during a load, the reader stops at its next chunk and the
// end hook runs. The picture from before the load comes back for the
// rescue when no file held it; when one did, there is nothing to rescue.
TEST_F(LoadGuard, EndRequestStopsTheLoadAndRescuesTheOldPicture) {
  for (const bool changed : {true, false}) {
    SCOPED_TRACE(changed ? "a picture of no file" : "a picture held by its file");
    SetUp();
    const std::string huge = sparse("huge.ans", off_t{1} << 30);
    text(0, 0, "mine", 0x0E);
    if (!changed) note_picture_stored();
    std::vector<std::uint8_t> before(canvas.canvas, canvas.canvas + CANVAS_BYTES);
    pc::clear_end_request();
    pc::set_end_hook([](int) { throw EndedHere{}; });
    pc::request_end(SIGTERM);  // as the handler does, during the load
    set_file_name(huge.c_str());
    bool ended = false;
    try {
      ASSERT_TRUE(read_ansi());
    } catch (const EndedHere&) {
      ended = true;
    }
    pc::set_end_hook(nullptr);
    pc::clear_end_request();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(ansi_reader.stopped_at_bound);  // stopped long before
    EXPECT_EQ(picture_unstored(), changed);
    if (changed) {
      EXPECT_EQ(std::memcmp(canvas.canvas, before.data(), CANVAS_BYTES), 0);
    }
  }
}

// The whole program: SIGTERM while zeb FILE loads a file of 20 GB ends it
// on the signal, whatever pass of the load it is in.
TEST_F(LoadGuard, SignalDuringALoadEndsTheRun) {
  const std::string huge = sparse("huge.ans", off_t{20} << 30);
  const std::string script = test::write_file(path("script.txt"), "poll 1000000\n");
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    test::Child zeb = test::start_zeb({"--play", script, huge});
    // Until it has the file open.
    const std::string fd_dir = "/proc/" + std::to_string(zeb.pid()) + "/fd";
    const bool open = test::wait_until([&] {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(fd_dir, ec))
        if (fs::read_symlink(e.path(), ec).string() == huge) return true;
      return false;
    }, 30000, 1);
    ASSERT_TRUE(open);
    ::kill(zeb.pid(), sig);
    EXPECT_EQ(zeb.wait(), 128 + sig);
    EXPECT_FALSE(fs::exists(path("zeb-rescue-1.ans")));  // nothing was changed
  }
}

}  // namespace
