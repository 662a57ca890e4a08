#include "app/optimize_task.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/batch_progress.h"
#include "app/command_line.h"
#include "files/optimiser.h"
#include "files/safe_save.h"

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

// The directories of a run, each opened once (as the user named it: a
// directory operand that is a link is followed, as find follows one) and
// kept open until the run ends; a FILE operand's directory is opened once
// for all the files named in it.
class Directories {
 public:
  ~Directories() {
    for (const auto& d : open_) ::close(d.second);
  }
  // The descriptor of path, -1 (errno set) when it cannot be opened.
  int open(const std::string& path) {
    const auto it = open_.find(path);
    if (it != open_.end()) return it->second;
    const int fd = safe_save::open_directory(path.c_str());
    if (fd >= 0) open_.emplace(path, fd);
    return fd;
  }

 private:
  std::map<std::string, int> open_;
};

// A run over many directories keeps one descriptor for each: as many as
// the system lets this process have.
void allow_many_descriptors() {
  struct rlimit lim;
  if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);
  }
}

OptimiserInput unusable(const std::string& shown, int err) {
  OptimiserInput bad;
  bad.shown = shown;
  bad.problem = std::string("cannot be read: ") + std::strerror(err);
  return bad;
}

// Every input, in the order of the operands (a directory's files in name
// order); an operand that cannot be used is an input with its problem.
std::vector<OptimiserInput> collect_inputs(const std::vector<std::string>& operands, Directories& dirs) {
  std::vector<OptimiserInput> inputs;
  for (const std::string& op : operands) {
    struct stat st;
    if (::stat(op.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      const int dir = dirs.open(op);
      if (dir < 0 || !find_ansi_files(dir, shown_prefix(op), inputs)) inputs.push_back(unusable(op, errno));
      continue;
    }
    const std::size_t slash = op.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : op.substr(0, slash);
    const std::string name = slash == std::string::npos ? op : op.substr(slash + 1);
    const int dir = dirs.open(parent);
    if (dir < 0) {
      inputs.push_back(unusable(op, errno));
      continue;
    }
    inputs.push_back(optimiser_input(dir, name, op));
  }
  return inputs;
}

}  // namespace

int run_optimize(const CommandLine& cl) {
  if (cl.operands.empty()) {
    std::fprintf(stderr, "zeb: --optimize needs a FILE or DIR (try zeb --help)\n");
    return batch::kBadUsage;
  }
  allow_many_descriptors();
  Directories dirs;
  const std::vector<OptimiserInput> inputs = collect_inputs(cl.operands, dirs);
  optimiser_start(inputs);
  batch::start(static_cast<long>(inputs.size()));
  // The outputs of one directory are put in place together, before the run
  // goes on to the next.
  int here = -1;
  bool saved = false;  // an input was saved there: its temps are tidied
  for (const OptimiserInput& in : inputs) {
    if (in.problem.empty() && in.dir != here) {
      batch::print_line(optimiser_settle());
      // Only a directory worked in: the one the run starts in may be no part of it.
      if (saved) optimiser_tidy_directory(here);
      here = in.dir;
      saved = false;
    }
    saved = saved || in.problem.empty();
    batch::print_line(optimise_file(in));
    batch::step();
  }
  batch::print_line(optimiser_settle());
  if (saved) optimiser_tidy_directory(here);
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
