/*
 * Reads the command line, opens one front end, runs the editor on it and turns the way the run
 * ended into the exit status: 0 after quitting or at the end of a script, 2 for bad usage or no
 * front end, 128 plus the number after a signal. A signal travels in two stages: the handler
 * leaves a note, and a later input query calls the end hook, which throws out through run_editor
 * to zeb_main. The closing message waits in a static buffer, because it can be printed properly
 * once the front end is gone.
 */
#include "core/app.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "files/rescue.h"
#include "pc/end_request.h"
#include "pc/frontend_registry.h"
#include "pc/headless/headless.h"
#include "pc/machine.h"

namespace {

const char kUsage[] =
    "Usage: zeb [OPTION]... [FILE]\n"
    "An editor for ANSI art: pictures of code page 437 text cells in 16 colours.\n"
    "FILE is loaded at start; a FILE that cannot be read starts an empty picture\n"
    "of that name.\n"
    "\n"
    "Options:\n"
    "  --console=window    show the editor in a window (the default with a display)\n"
    "  --console=terminal  show the editor in this terminal (the default otherwise)\n"
    "  --play SCRIPT       run headless, with input from SCRIPT\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Script lines (# starts a comment; numbers are decimal or 0x hex):\n"
    "  press KEY | release KEY | key KEY   a key goes down, comes up, or both\n"
    "  type TEXT                           key for every character of TEXT\n"
    "  move DX DY                          add to the mouse motion counters\n"
    "  to X Y                              the next mouse poll puts the pointer on pixel X, Y\n"
    "  buttons B                           mouse buttons from now on (1 left, 2 right)\n"
    "  poll N                              let N input queries pass\n"
    "  snap FILE                           write the screen (text memory, or pixels and palette)\n"
    "  font FILE                           write the 4096 bytes of the font\n"
    "KEY is 0xSSCC (scan code, character), a name (Esc Enter Backspace Tab Space Up\n"
    "Down Left Right Home End PgUp PgDn Ins Del F1-F10 Ctrl Alt Shift) or one\n"
    "printable character. The run ends when a query finds the script exhausted.\n";

// The running executable's path as the system resolves it.
std::string program_path(const char* argv0) {
  char buf[PATH_MAX];
  // readlink does not terminate what it writes, so one byte is held back for the zero stored
  // below.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = '\0';
    return buf;
  }
  // Without a readable /proc the name the program was called by has to do; a null argv[0] becomes
  // an empty path.
  return argv0 ? argv0 : "";
}

// Ending on SIGTERM or SIGHUP: the handler only notes the signal; the next
// input query calls end_on_signal, which writes a picture that no file holds
// to a rescue file and ends the run.
struct EndedBySignal {
  // Becomes exit status 128 + signo, as shells report it: SIGTERM (15) gives 143, SIGHUP (1) gives
  // 129.
  int signo;
};

const int kEndSignals[] = {SIGTERM, SIGHUP};
// Paired by index with kEndSignals; a signal added there needs a slot here and a higher bound in
// both loops below.
struct sigaction g_old_actions[2];
// Static, so the text outlives the throw; the 160 extra bytes hold the sentence around a path of
// full length.
char g_end_message[PATH_MAX + 160];

// A second signal while the first is being handled ends the process at once.
void on_end_signal(int signo) {
  // The signal being handled is blocked until the handler returns, so the raised one stays pending
  // and takes its default action at the return below.
  if (pc::end_requested() != 0) {
    ::signal(signo, SIG_DFL);
    ::raise(signo);
    return;
  }
  pc::request_end(signo);
}

void install_end_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_end_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocking wait returns, and the query sees the flag
  for (int i = 0; i < 2; ++i) sigaction(kEndSignals[i], &sa, &g_old_actions[i]);
}

void restore_end_handlers() {
  for (int i = 0; i < 2; ++i) sigaction(kEndSignals[i], &g_old_actions[i], nullptr);
}

// Runs inside an input query, not inside the handler, so it may write files and throw.
[[noreturn]] void end_on_signal(int signo) {
  g_end_message[0] = '\0';
  if (picture_unstored()) {
    // An empty path means failure, with the reason in errno; a call put between this and the
    // strerror below could overwrite it.
    const char* path = write_rescue_file();
    if (path[0] != '\0')
      std::snprintf(g_end_message, sizeof g_end_message,
                    "zeb: the unsaved picture was written to %s\n", path);
    else
      std::snprintf(g_end_message, sizeof g_end_message,
                    "zeb: the unsaved picture could not be written to a rescue file: %s\n",
                    std::strerror(errno));
  }
  throw EndedBySignal{signo};
}

}  // namespace

int zeb_main(int argc, char** argv) {
  std::string console;
  std::string script_path;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("zeb %s\n", ZEB_VERSION);
      return 0;
    } else if (a == "--play") {
      // The next argument is taken as the script whatever it looks like, even when it starts with
      // a dash.
      if (i + 1 >= argc) {
        std::fprintf(stderr, "zeb: --play needs a script file\n");
        return 2;
      }
      script_path = argv[++i];
    } else if (a.rfind("--play=", 0) == 0) {
      script_path = a.substr(7);
    } else if (a.rfind("--console=", 0) == 0) {
      console = a.substr(10);
      if (console != "window" && console != "terminal") {
        std::fprintf(stderr, "zeb: unknown console '%s' (use window or terminal)\n", console.c_str());
        return 2;
      }
    } else if (a == "--") {
      // Takes the next argument unexamined, so that a name starting with a dash can be opened.
      if (i + 1 < argc) file = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short for this test and counts as a file name.
      std::fprintf(stderr, "zeb: unknown option '%s' (try zeb --help)\n", a.c_str());
      return 2;
    } else if (file.empty()) {
      file = a;
    } else {
      std::fprintf(stderr, "zeb: only one FILE can be opened\n");
      return 2;
    }
  }

  // The size includes the terminating zero: 179 bytes pass, 180 are refused. Letting a longer name
  // through would have set_file_name cut it, and the picture would then carry another file's name.
  if (file.size() >= FILE_NAME_SIZE) {
    std::fprintf(stderr, "zeb: the file name is too long (at most %d bytes): %s\n",
                 FILE_NAME_SIZE - 1, file.c_str());
    return 2;
  }

  core::reset_all_state();
  pc::reset();
  g_end_message[0] = '\0';
  // Must come before the handlers are installed: with an old request still noted, the first signal
  // would be taken for a second one and end the process without a rescue.
  pc::clear_end_request();
  pc::set_end_hook(end_on_signal);
  install_end_handlers();

  std::unique_ptr<pc::FrontEnd> fe;
  std::string error;
  // A script takes precedence over --console, whose value is then not used.
  if (!script_path.empty()) {
    fe = pc::open_script(script_path, error);
    if (!fe) {
      std::fprintf(stderr, "zeb: %s\n", error.c_str());
      restore_end_handlers();
      return 2;
    }
  } else {
    const char* order[2] = {"window", "terminal"};
    int n = 2;
    if (!console.empty()) {
      // A console that was asked for is the sole candidate, so its failure is reported instead of
      // falling back to the other.
      order[0] = console.c_str();
      n = 1;
    }
    // Stops at the first front end that opens. When none does, error holds the reason of the last
    // one tried.
    for (int i = 0; i < n && !fe; ++i) {
      pc::FrontEndFactory f = pc::find_front_end(order[i]);
      if (!f) {
        error = std::string("this build has no ") + order[i] + " front end";
        continue;
      }
      fe = f(error);
    }
    if (!fe) {
      std::fprintf(stderr, "zeb: %s\n", error.c_str());
      restore_end_handlers();
      return 2;
    }
  }

  // Passes a plain pointer while fe keeps the ownership, so it has to be withdrawn before fe is
  // reset.
  pc::set_front_end(fe.get());
  int status = 0;
  try {
    run_editor(program_path(argc > 0 ? argv[0] : nullptr).c_str(),
               file.empty() ? nullptr : file.c_str());
  } catch (const pc::ScriptEnded&) {
    status = 0;
  } catch (const EndedBySignal& e) {
    status = 128 + e.signo;
  }
  pc::set_front_end(nullptr);
  fe.reset();  // the terminal is the user's again before anything is printed
  pc::set_end_hook(nullptr);
  restore_end_handlers();
  if (g_end_message[0] != '\0') std::fputs(g_end_message, stderr);
  return status;
}
