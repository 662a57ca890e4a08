/*
 * Turns the program's arguments into a CommandLine, or into an exit status when the run should end
 * at once. parse_command_line walks the arguments from left to right, find_option matches each
 * against the kOptions table, and the matching row's apply function records the choice or prints
 * something. Options that replace the editor only store a function in cl.task; the caller runs it
 * later, after resetting the state. Words that are not options gather in operands, and what they
 * mean is settled after the loop, once it is known whether a task was chosen.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "app/optimize_task.h"
#include "app/render.h"
#include "core/canvas.h"
#include "pc/safe_name.h"

namespace app {
namespace {

// Printed as it stands by --help. It is not built from kOptions, so a new or changed option has to
// be described here by hand.
const char kUsage[] =
    "Usage: zeb [OPTION]... [FILE]\n"
    "  or:  zeb --optimize FILE|DIR...\n"
    "  or:  zeb --render FILE OUT [FILE OUT]... | --render-dir DIR OUTDIR\n"
    "An editor for ANSI art: pictures of code page 437 text cells in 16 colours.\n"
    "FILE is loaded at start; a FILE that cannot be read starts an empty picture\n"
    "of that name. ANSI files in UTF-8, as terminal editors save them, are read\n"
    "as UTF-8 (each character as its code page 437 code) and saved in code page 437.\n"
    "\n"
    "Options:\n"
    "  --console=window    show the editor in a window (the default with a display)\n"
    "  --console=terminal  show the editor in this terminal (the default otherwise)\n"
    "  --colours=vga|16    in a terminal, send the VGA's own colours in 24-bit RGB,\n"
    "                      or the terminal's 16 colours (by default the first\n"
    "                      where COLORTERM is truecolor or 24bit)\n"
    "  --play SCRIPT       run headless, with input from SCRIPT (a regular file,\n"
    "                      at most 64 MB)\n"
    "  --optimize FILE|DIR...\n"
    "                      re-encode .ANS files (a DIR: its .ANS files) as .AN5\n"
    "                      files beside them, without the screen; the log goes to\n"
    "                      standard output, a progress bar to a terminal on\n"
    "                      standard error; exit status 0 when every file was\n"
    "                      written, 1 when some were not, 2 for bad usage\n"
    "  --render FILE OUT [FILE OUT]...\n"
    "                      draw each FILE as the editor shows it into the PNG OUT\n"
    "                      (- for standard output), 8 x 16 pixels a cell, 640 wide;\n"
    "                      a .BIN FILE is read as Load from Binary reads it\n"
    "  --render-dir DIR OUTDIR\n"
    "                      the same for every .ANS and .BIN file of DIR, into\n"
    "                      OUTDIR/NAME.png; exit status 1 if any file failed\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Script lines (# starts a comment; numbers are decimal or 0x hex):\n"
    "  press KEY | release KEY | key KEY   a key goes down, comes up, or both\n"
    "  type TEXT                           key for every character of TEXT\n"
    "  move DX DY                          add to the mouse motion counters\n"
    "  to X Y                              the next mouse poll puts the pointer on pixel X, Y\n"
    "  buttons B                           mouse buttons from now on (1 left, 2 right)\n"
    "  wheel N                             N wheel steps (negative: away from the user)\n"
    "  poll N                              let N input queries pass\n"
    "  snap FILE                           write the screen (text memory, or pixels and palette)\n"
    "  font FILE                           write the 4096 bytes of the font\n"
    "  picture FILE                        write the screen as a VGA shows it (PPM, 640 x 400;\n"
    "                                      bit 7 blinks, shown lit, or is a bright background)\n"
    "  clipboard FILE                      write the text Copy or Cut last gave the desktop\n"
    "KEY is 0xSSCC (scan code, character), a name (Esc Enter Backspace Tab Space Up\n"
    "Down Left Right Home End PgUp PgDn Ins Del F1-F10 Ctrl Alt Shift, and the\n"
    "keypad's digits Pad0-Pad9) or one printable character. The run ends when a\n"
    "query finds the script exhausted.\n"
    "\n"
    "On SIGTERM, SIGHUP, SIGINT or SIGQUIT a picture with unsaved changes is\n"
    "written to a new zeb-rescue-N.ans (in the current directory, else $HOME, else\n"
    "$XDG_RUNTIME_DIR, else $TMPDIR or /tmp), named on standard error; the exit\n"
    "status is 128 plus the signal's number.\n";

// Negative so that it cannot be mistaken for an exit status: app::run ends the program on a result
// of 0 or more and carries on otherwise.
constexpr int kGoOn = -1;

// How an option takes its value.
enum class Value {
  // A value is refused: --help=x matches no row and is reported as an unknown option.
  none,          // --help
  // The bare name is refused too, so in "--console window" the first word is reported as an
  // unknown option.
  joined,        // --console=X only
  joined_or_next // --play=X or --play X
};

// One row of the option table. Parsing is driven by these rows, so a new option needs a row and an
// apply function but no change to the loop.
struct Option {
  const char* name;   // without the "=VALUE"
  Value value;
  // Read only for joined_or_next options that stand last on the command line; null in rows that
  // take no value.
  const char* needs;  // what a missing value is called in the error
  // Acts on the option; returns kGoOn or the exit status.
  int (*apply)(CommandLine& cl, const std::string& value);
};

// The 0 returned here stops the parsing, so arguments after --help are never looked at, while a
// bad option before it still ends the run with 2.
int show_help(CommandLine&, const std::string&) {
  std::fputs(kUsage, stdout);
  return 0;
}

int show_version(CommandLine&, const std::string&) {
  std::printf("zeb %s\n", ZEB_VERSION);
  return 0;
}

// Only notes the path; nothing is opened during parsing. When the option is repeated, the last one
// wins.
int set_play(CommandLine& cl, const std::string& value) {
  cl.script_path = value;
  return kGoOn;
}

// The name is checked here, so cl.console is changed only to one of the two known values. A bad
// one ends the run with status 2, as other usage errors in this parser do.
int set_console(CommandLine& cl, const std::string& value) {
  if (value != "window" && value != "terminal") {
    std::fprintf(stderr, "zeb: unknown console '%s' (use window or terminal)\n", pc::safe_name(value).c_str());
    return 2;
  }
  cl.console = value;
  return kGoOn;
}

int set_colours(CommandLine& cl, const std::string& value) {
  if (value == "vga") {
    cl.colours = pc::term::ColourChoice::vga;
  } else if (value == "16") {
    cl.colours = pc::term::ColourChoice::sixteen;
  } else {
    std::fprintf(stderr, "zeb: unknown colours '%s' (use vga or 16)\n", pc::safe_name(value).c_str());
    return 2;
  }
  return kGoOn;
}

// The files are not known yet at this point: the task finds them in cl.operands. There is one task
// slot, so of several task options the last one given is run.
int set_optimize(CommandLine& cl, const std::string&) {
  cl.task = run_optimize;
  return kGoOn;
}

int set_render(CommandLine& cl, const std::string&) {
  cl.task = render_files;
  return kGoOn;
}

int set_render_dir(CommandLine& cl, const std::string&) {
  cl.task = render_directory;
  return kGoOn;
}

// Every option; one that runs something other than the editor sets cl.task.
const Option kOptions[] = {
    {"--help", Value::none, nullptr, show_help},
    {"--version", Value::none, nullptr, show_version},
    {"--play", Value::joined_or_next, "a script file", set_play},
    {"--console", Value::joined, "a console name", set_console},
    {"--colours", Value::joined, "vga or 16", set_colours},
    {"--optimize", Value::none, nullptr, set_optimize},
    {"--render", Value::none, nullptr, set_render},
    {"--render-dir", Value::none, nullptr, set_render_dir},
};

// The option that argument a names, with its value when joined by '='.
const Option* find_option(const std::string& a, bool& joined, std::string& value) {
  for (const Option& o : kOptions) {
    const std::size_t n = std::strlen(o.name);
    // Only a prefix test, so the length checks below must finish the match. "--render-dir" passes
    // it for "--render", but the character at index 8 is '-' and not '=', so the search goes on to
    // its own row.
    if (a.compare(0, n, o.name) != 0) continue;
    if (a.size() == n && o.value != Value::joined) {
      joined = false;
      return &o;
    }
    if (a.size() > n && a[n] == '=' && o.value != Value::none) {
      joined = true;
      // Splits at the '=' right after the name, so later ones belong to the value: --play=a=b
      // gives "a=b". The value may also be empty.
      value = a.substr(n + 1);
      return &o;
    }
  }
  return nullptr;
}

}  // namespace

// Returns kGoOn or the exit status to end with. Operands are appended to out, so it should come in
// fresh; after an error it may be partly filled.
int parse_command_line(int argc, char** argv, CommandLine& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    bool joined = false;
    std::string value;
    if (const Option* o = find_option(a, joined, value)) {
      if (o->value == Value::joined_or_next && !joined) {
        if (i + 1 >= argc) {
          std::fprintf(stderr, "zeb: %s needs %s\n", o->name, o->needs);
          return 2;
        }
        // Takes the next argument whatever it looks like, so "--play --help" names a script called
        // "--help". Advancing i keeps the loop from reading it again as an operand.
        value = argv[++i];
      }
      const int st = o->apply(out, value);
      if (st != kGoOn) return st;
    } else if (a == "--") {
      while (i + 1 < argc) out.operands.push_back(argv[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "zeb: unknown option '%s' (try zeb --help)\n", pc::safe_name(a).c_str());
      return 2;
    } else {
      // A lone "-" also lands here because the option test asks for more than one character;
      // --render needs it as the name for standard output.
      out.operands.push_back(a);
    }
  }
  // A task takes the operands as it will; the editor opens at most one FILE.
  if (out.task) return kGoOn;
  // Reached only when the editor is to run, since tasks such as --render accept many operands.
  if (out.operands.size() > 1) {
    std::fprintf(stderr, "zeb: only one FILE can be opened\n");
    return 2;
  }
  if (!out.operands.empty()) out.file = out.operands[0];
  // FILE_NAME_SIZE leaves room for the closing null byte, so the longest name accepted is one byte
  // shorter. Refusing here means a long name is never cut to that of another file.
  if (out.file.size() >= FILE_NAME_SIZE) {
    std::fprintf(stderr, "zeb: the file name is too long (at most %d bytes): %s\n",
                 FILE_NAME_SIZE - 1, pc::safe_name(out.file).c_str());
    return 2;
  }
  return kGoOn;
}

}  // namespace app
