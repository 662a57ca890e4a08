// The command line: options, usage and version, refused arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "app/front_end_choice.h"
#include "pc/term/colour_choice.h"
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

// --colours holds for the run that names it: a later run without it sends
// what COLORTERM says the terminal takes.
TEST(CommandLine, ColourChoiceLastsOneRun) {
  using pc::term::Colours;
  struct Row {
    std::vector<std::string> args;
    const char* colorterm;
    Colours sent;
  };
  const Row rows[] = {
      {{"--colours=vga"}, nullptr, Colours::Vga},      {{}, nullptr, Colours::Sixteen},
      {{}, "truecolor", Colours::Vga},                 {{"--colours=16"}, "truecolor", Colours::Sixteen},
      {{}, "24bit", Colours::Vga},
  };
  for (const Row& r : rows) {
    std::vector<std::string> words = {"zeb"};
    words.insert(words.end(), r.args.begin(), r.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    app::CommandLine cl;
    ASSERT_EQ(app::parse_command_line(static_cast<int>(argv.size()), argv.data(), cl), -1);
    cl.console = "none";  // no front end opens: only the choice is made
    std::string error;
    EXPECT_EQ(app::open_front_end(cl, error), nullptr);
    EXPECT_EQ(pc::term::colours_to_send(r.colorterm), r.sent) << (r.args.empty() ? "" : r.args[0]);
  }
  EXPECT_EQ(test::run({"--colours=paper"}), 2);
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
