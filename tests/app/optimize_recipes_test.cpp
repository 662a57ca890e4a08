// The README's recipes for optimising a tree of archives with xargs -P and
// GNU parallel, run as written over a small tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run.h"

namespace fs = std::filesystem;

namespace {

const char kXargs[] =
    "find ART -type d -print0 | xargs -0 -P \"$(nproc)\" -n 1 zeb --optimize > optimize.log";
const char kParallel[] =
    "find \"$PWD/ART\" -type d -print0 | parallel -0 --sshlogin \"$MACHINES\" zeb --optimize > optimize.log";

// A directory of the tree whose name holds a line end: read a line at a
// time, it would be "ART/x" and "." (the directory the recipe runs in,
// outside the tree).
const char kLineEndDir[] = "ART/x\n.";

std::string tree() {
  const std::string dir = test::temp_dir();
  fs::create_directories(dir + "/ART/pack1");
  fs::create_directories(dir + "/ART/pack2/extra");
  test::write_file(dir + "/ART/pack1/A.ANS", "\x1b[1;31mA\r\n");
  test::write_file(dir + "/ART/pack1/b.ans", "b");
  test::write_file(dir + "/ART/pack2/C.ANS", "c");
  test::write_file(dir + "/ART/pack2/extra/D.ans", "d");
  fs::create_directories(dir + "/" + kLineEndDir);
  test::write_file(dir + "/" + kLineEndDir + "/E.ANS", "e");
  test::write_file(dir + "/OUTSIDE.ANS", "o");  // beside the tree: left alone
  return dir;
}

// Runs a recipe in dir with the built zeb first on the PATH; the status.
int run_recipe(const std::string& dir, const std::string& recipe, const std::string& env = "") {
  const std::string bin = fs::path(ZEB_BINARY).parent_path().string();
  const std::string cmd = "cd " + dir + " && export PATH=" + bin + ":$PATH ASAN_OPTIONS=detect_leaks=0 " + env +
                          " && (" + recipe + ") 2>err </dev/null";
  return std::system(cmd.c_str());
}

void expect_all_optimised(const std::string& dir) {
  for (const char* out : {"ART/pack1/A.AN5", "ART/pack1/b.an5", "ART/pack2/C.AN5", "ART/pack2/extra/D.an5"})
    EXPECT_TRUE(fs::exists(dir + "/" + out)) << out;
  EXPECT_TRUE(fs::exists(dir + "/" + kLineEndDir + "/E.AN5"));
  EXPECT_FALSE(fs::exists(dir + "/OUTSIDE.AN5"));
  const std::string log = test::read_text(dir + "/optimize.log");
  for (const char* name : {"pack1/A.ANS ", "pack1/b.ans ", "pack2/C.ANS ", "extra/D.ans ", "?./E.ANS "})
    EXPECT_NE(log.find(name), std::string::npos) << name << " in\n" << log;
  EXPECT_EQ(log.find("cannot"), std::string::npos) << log;
  // A total line for each directory: ART, pack1, pack2, extra, x\n..
  int totals = 0;
  for (std::size_t at = 0; (at = log.find(" Files ", at)) != std::string::npos; ++at) ++totals;
  EXPECT_EQ(totals, 5) << log;
}

TEST(OptimizeRecipes, InTheReadme) {
  const std::string readme = test::read_text(std::string(ZEB_SOURCE_DIR) + "/README.md");
  EXPECT_NE(readme.find(kXargs), std::string::npos);
  EXPECT_NE(readme.find(kParallel), std::string::npos);
  EXPECT_NE(readme.find("MACHINES=8/alpha,8/beta,:\n"), std::string::npos);
}

TEST(OptimizeRecipes, XargsOnOneMachine) {
  const std::string dir = tree();
  EXPECT_EQ(run_recipe(dir, kXargs), 0) << test::read_text(dir + "/err");
  expect_all_optimised(dir);
}

// With this machine alone (":") for the machines.
TEST(OptimizeRecipes, GnuParallel) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "no GNU parallel (parallel)";
  const std::string dir = tree();
  EXPECT_EQ(run_recipe(dir, kParallel, "MACHINES=:"), 0) << test::read_text(dir + "/err");
  expect_all_optimised(dir);
}

}  // namespace
