#include "app/app.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/front_end_choice.h"
#include "app/signals.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "pc/headless/headless.h"
#include "pc/machine.h"
#include "pc/safe_name.h"

namespace {

// The running executable's path as the system resolves it.
std::string program_path(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = '\0';
    return buf;
  }
  return argv0 ? argv0 : "";
}

// The editor on the chosen front end, until it quits, the script runs out or
// a signal ends it.
app::RunResult edit(const app::CommandLine& cl, const char* argv0) {
  app::install_end_signals();
  std::string error;
  std::unique_ptr<pc::FrontEnd> fe = app::open_front_end(cl, error);
  if (!fe) {
    std::fprintf(stderr, "zeb: %s\n", pc::safe_name(error).c_str());
    app::restore_end_signals();
    return {2, app::RunEnd::not_run};
  }
  pc::set_front_end(fe.get());
  int status = 0;
  app::RunEnd end = app::RunEnd::quit;
  try {
    run_editor(program_path(argv0).c_str(), cl.file.empty() ? nullptr : cl.file.c_str());
  } catch (const pc::ScriptEnded&) {
    end = app::RunEnd::script_exhausted;
    status = 0;
  } catch (const app::EndedBySignal& e) {
    end = app::RunEnd::signal;
    status = 128 + e.signo;
  }
  pc::set_front_end(nullptr);
  fe.reset();  // the terminal is the user's again before anything is printed
  if (app::end_message()[0] != '\0') std::fputs(app::end_message(), stderr);
  app::restore_end_signals();
  return {status, end};
}

}  // namespace

app::RunResult app::run(int argc, char** argv) {
  app::CommandLine cl;
  const int st = app::parse_command_line(argc, argv, cl);
  if (st >= 0) return {st, RunEnd::not_run};
  core::reset_all_state();
  pc::reset();
  if (cl.task) return {cl.task(cl), RunEnd::not_run};
  return edit(cl, argc > 0 ? argv[0] : nullptr);
}

int zeb_main(int argc, char** argv) { return app::run(argc, argv).status; }
