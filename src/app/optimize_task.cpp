#include "app/optimize_task.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/batch_progress.h"
#include "app/command_line.h"
#include "files/optimiser.h"

namespace app {
namespace {

// How the log names the files of directory dir: "DIR/NAME", or just NAME
// for the current directory.
std::string shown_prefix(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir == ".") return "";
  if (dir == "/") return dir;
  return dir + "/";
}

// Every input, in the order of the operands (a directory's files in name
// order); an operand that cannot be used is an input with its problem.
std::vector<OptimiserInput> collect_inputs(const std::vector<std::string>& operands) {
  std::vector<OptimiserInput> inputs;
  for (const std::string& op : operands) {
    struct stat st;
    if (::stat(op.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (!find_ansi_files(op, shown_prefix(op), inputs)) {
        OptimiserInput bad;
        bad.shown = op;
        bad.problem = std::string("cannot be read: ") + std::strerror(errno);
        inputs.push_back(bad);
      }
    } else {
      inputs.push_back(optimiser_input(op));
    }
  }
  return inputs;
}

}  // namespace

int run_optimize(const CommandLine& cl) {
  if (cl.operands.empty()) {
    std::fprintf(stderr, "zeb: --optimize needs a FILE or DIR (try zeb --help)\n");
    return batch::kBadUsage;
  }
  // O_PATH: a directory we may enter but not list is a place to come back to.
  const int home = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (home < 0) {
    std::fprintf(stderr, "zeb: cannot open the current directory: %s\n", std::strerror(errno));
    return batch::kBadUsage;
  }
  const std::vector<OptimiserInput> inputs = collect_inputs(cl.operands);
  optimiser_start(inputs);
  batch::start(static_cast<long>(inputs.size()));
  // Each input is worked on from its own directory, so that its name stays
  // short; the directory changes only between groups of inputs.
  std::string here = ".";
  int dir_error = 0;    // why the directory here could not be entered
  bool saved = false;   // an input was saved from here: its temps are tidied
  for (const OptimiserInput& in : inputs) {
    if (in.problem.empty() && in.dir != here) {
      batch::print_line(optimiser_settle());
      // Only a directory given: the one the run starts in may be no part of it.
      if (saved) optimiser_tidy_directory();
      dir_error = ::fchdir(home) == 0 && ::chdir(in.dir.c_str()) == 0 ? 0 : errno;
      here = in.dir;
      saved = false;
    }
    if (!in.problem.empty() || dir_error == 0) {
      saved = saved || in.problem.empty();
      batch::print_line(optimise_file(in));
    } else {
      OptimiserInput bad = in;
      bad.problem = std::string("cannot be read: ") + std::strerror(dir_error);
      batch::print_line(optimise_file(bad));
    }
    batch::step();
  }
  batch::print_line(optimiser_settle());
  if (saved) optimiser_tidy_directory();
  if (::fchdir(home) != 0) {
    // Nothing more is done in any directory.
  }
  ::close(home);
  batch::print_line(optimiser_total());
  std::fflush(stdout);
  batch::finish();
  // The log is what says which files were not written: a run whose log was
  // lost cannot claim success.
  if (const int err = batch::output_error()) {
    std::fprintf(stderr, "zeb: the log could not be written to standard output: %s\n", std::strerror(err));
    return batch::kSomeNotWritten;
  }
  return batch::exit_status(optimiser_not_written());
}

}  // namespace app
