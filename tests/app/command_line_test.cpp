// The command line: options, usage and version, refused arguments.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "support/process.h"
#include "support/run.h"
#include "ui/ui_script.h"

namespace {

using test::lines;
using test::Outcome;
using test::run_zeb;

TEST(CommandLine, Options) {
  EXPECT_EQ(test::run({"--help"}), 0);
  const app::RunResult version = test::run_app({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.end, app::RunEnd::not_run);
  EXPECT_EQ(test::run({"--frobnicate"}), 2);
  EXPECT_EQ(test::run({"--console=paper"}), 2);
  EXPECT_EQ(test::run({"--play"}), 2);
  EXPECT_EQ(test::run({"--play", "/nonexistent/script"}), 2);
}

TEST(Process, UsageVersionAndUnknownOptions) {
  const std::string dir = test::temp_dir();
  const Outcome help = run_zeb(dir, "--help");
  EXPECT_EQ(help.status, 0);
  for (const char* says : {"--console=window", "--console=terminal", "--play SCRIPT", "--version",
                           "press KEY", "type TEXT", "move DX DY", "to X Y", "buttons B", "poll N",
                           "snap FILE", "font FILE", "0xSSCC", "UTF-8"})
    EXPECT_NE(help.out.find(says), std::string::npos) << says;
  const Outcome version = run_zeb(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("zeb ") + ZEB_VERSION + "\n");
  for (const char* bad : {"--frobnicate", "-x", "--console=paper", "--play"}) {
    const Outcome r = run_zeb(dir, bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(lines(r.err), 1) << bad << ": " << r.err;
    EXPECT_EQ(r.out, "") << bad;
  }
}

}  // namespace

namespace {

// The runners tell a script that ran out from an editor that quit and from a
// run that never started; the exit status alone gives 0 for the first two.
TEST(RunEnd, TellsHowTheRunEnded) {
  EXPECT_EQ(test::play("poll 20\n"), test::Ended::script);
  // The menu bar's quit item, answered yes.
  const std::string quit = "poll 20\n" + uitest::choose(2, 2, 0) + "key y\npoll 40\n";
  EXPECT_EQ(test::play(quit), test::Ended::quit);
  EXPECT_EQ(test::play("poll 1\nwiggle\n"), test::Ended::refused);
  EXPECT_EQ(test::run({"--version"}), 0);
  EXPECT_EQ(test::play_hooked("poll 20\n", {}), test::Ended::script);
  EXPECT_EQ(test::play_hooked(quit, {}), test::Ended::quit);
}

}  // namespace
