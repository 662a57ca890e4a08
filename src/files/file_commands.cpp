#include "files/file_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/main_loop.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/binary_formats.h"
#include "files/cut_load.h"
#include "files/disk_change.h"
#include "files/interrupted_save.h"
#include "files/rescue.h"
#include "files/save_questions.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/signals.h"
#include "platform/console.h"
#include "tools/undo.h"
#include "ui/dialog.h"
#include "ui/file_picker.h"

namespace {

// Asked before Load and Load from Binary when no file holds the picture.
constexpr const char* kLoadQuestion = " Are you sure you wish to discard your unsaved changes?";

// HEAD NAME TAIL in a message box, with a long name cut at the front so
// that the line fits the screen.
void report(const char* head, const char* host_name, const char* tail) {
  message_box(line_with_name(head, host_name, tail, 80).c_str());
}

// " Error, could not VERB NAME ".
void report_failure(const char* verb, const char* name) {
  char head[40];
  std::snprintf(head, sizeof head, " Error, could not %s ", verb);
  report(head, name, " ");
}

// After an ANSI load of name: the cut record noted, and the user told what
// a Save would not write back as it was. A picture longer than the Canvas
// (or than the load's bound) would be written without its end; one read
// from UTF-8 is held, and saved, in code page 437.
void ansi_loaded(const char* name) {
  note_ansi_load();
  if (ansi_reader.rows_cut) report(" Warning, only the first 400 rows of ", name, " were loaded ");
  if (ansi_reader.stopped_at_bound) report(" Warning, only the first 64 MB of ", name, " were read ");
  if (ansi_reader.read_as_utf8) report(" ", name, " was UTF-8 text; it will be saved as CP437 ");
}

// Runs a reader on the file the picker has just named; when it cannot read
// it the old name comes back and the user is told.
void load_chosen(bool (*reader)(), const char* old_name) {
  if (reader()) {
    note_file_loaded(canvas.file_name);
    note_picture_named(true);
    clear_undo_history();  // the old picture's rows must not come back over the new one
    if (reader == read_ansi) {
      ansi_loaded(canvas.file_name);
    } else {
      forget_cut_load();
    }
    return;
  }
  char chosen[FILE_NAME_SIZE];
  std::snprintf(chosen, sizeof chosen, "%s", canvas.file_name);
  set_file_name(old_name);
  redraw_screen();
  report_failure("load", chosen);
}

void load_with(bool (*reader)(), const char* types) {
  // Asked before the picker, as New asks: the picture is what a load replaces.
  if (picture_unstored() && !confirm(kLoadQuestion)) return;
  char old_name[FILE_NAME_SIZE];
  std::snprintf(old_name, sizeof old_name, "%s", canvas.file_name);
  static char old_dir[PATH_MAX];
  if (!getcwd(old_dir, sizeof old_dir)) old_dir[0] = '\0';
  if (file_picker(1, types) != 1) return;
  keep_name_across_chdir(old_dir, old_name);  // should the old name come back
  load_chosen(reader, old_name);
}

// The name typed into the Save prompt as the file it stands for (beside the
// picture, with the command's extension), once the user has agreed to
// replace a file of that name; false when the user left or said no.
bool ask_save_path(const char* extension, char* path) {
  char typed[FILE_NAME_SIZE];
  if (!prompt_file_name(typed)) return false;
  if (!typed_name_to_path(typed, extension, path)) {
    report_failure("save", typed);
    return false;
  }
  return may_replace(path);
}

// Save to ASCII / Binary: the name typed, then the format written under it.
void save_with(bool (*saver)(const char*), const char* extension) {
  char name[FILE_NAME_SIZE];
  if (!ask_save_path(extension, name)) return;
  const bool ok = saver(name);
  redraw_screen();
  if (!ok) report_failure("save", name);
}

// The shell: the user's own, else the system's.
const char* shell_path() {
  const char* sh = std::getenv("SHELL");
  return sh && *sh ? sh : "/bin/sh";
}

// Runs the shell as a child on the editor's terminal and waits for it. In a
// scripted run its input is /dev/null, so it ends when it has read nothing.
void run_shell(bool scripted) {
  const char* sh = shell_path();
  char* argv[] = {const_cast<char*>(sh), nullptr};
  std::fflush(stdout);
  std::fflush(stderr);

  // Like system(): the editor ignores the terminal's interrupt keys while
  // the shell has them.
  pc::begin_child();
  const pid_t pid = fork();
  if (pid == 0) {
    pc::signals_in_child();
    if (scripted) {
      const int fd = open("/dev/null", O_RDONLY);
      if (fd >= 0 && fd != 0) {
        dup2(fd, 0);
        close(fd);
      }
    }
    if (std::strchr(sh, '/'))
      execv(sh, argv);
    else
      execvp(sh, argv);
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pc::end_child();
}

}  // namespace

void new_command() {
  if (!picture_may_go(" Are you sure you wish to clear the current ANSI?")) return;
  set_ice_colours(false);
  reset_picture();
  forget_cut_load();
  clear_undo_history();
}

void load_command() { load_with(read_ansi, ".ANS"); }

namespace {

// Changed on disk since it was loaded or saved here (another editor saved
// it, say): the user decides whether this save replaces that.
bool save_over_change_allowed(const char* name) {
  const std::string what = change_on_disk(name);
  if (what.empty()) return true;
  const std::string tail = " changed on disk (" + what + "). Save over it?";
  return confirm(line_with_name(" ", name, tail.c_str(), 70).c_str());  // the box adds " [YES]/N"
}

// The picture as an ANSI file under file_name; false when it was not
// written (*declined set when the user chose not to write over a change,
// or not to cut a file that was loaded cut).
bool write_picture(bool* declined) {
  *declined = !save_over_change_allowed(canvas.file_name) || !cut_file_may_shrink(canvas.file_name);
  if (*declined) return false;
  if (!write_ansi()) return false;
  note_file_saved(canvas.file_name);
  return true;
}

}  // namespace

bool save_picture() {
  bool declined = false;
  if (write_picture(&declined)) return true;
  if (!declined) report_failure("save", canvas.file_name);
  return false;
}

void save_command() { save_picture(); }

bool save_as_typed_name() {
  char path[FILE_NAME_SIZE];
  return ask_save_path(".ANS", path) && save_as_command(path);
}

bool save_as_command(const char* name) {
  char old_name[FILE_NAME_SIZE];
  std::snprintf(old_name, sizeof old_name, "%s", canvas.file_name);
  set_file_name(name);
  bool declined = false;
  const bool ok = write_picture(&declined);
  if (!ok) set_file_name(old_name);  // the picture is still the old file's
  if (ok) note_picture_named(true);
  redraw_screen();
  if (!ok && !declined) report_failure("save", name);
  return ok;
}

void open_start_file(const char* name) {
  tidy_before_open(name);
  set_file_name(name);
  note_picture_named(true);
  if (read_ansi()) {
    note_file_loaded(name);
    ansi_loaded(name);
    return;
  }
  const int err = errno;
  redraw_screen();
  struct stat st;
  if (err != ENOENT || ::stat(name, &st) == 0) report_failure("load", name);
}

void save_ascii_command() { save_with(save_ascii_to, ".TXT"); }

void save_binary_command() { save_with(save_binary_to, ".BIN"); }

void load_binary_command() { load_with(load_binary, ".BIN"); }

void shell_command() {
  pc::FrontEnd* fe = pc::front_end();
  // Without a terminal there is nowhere to run the shell; a scripted run
  // gives it input that ends at once.
  const pc::FrontEnd::ChildTerminal where = fe ? fe->child_terminal() : pc::FrontEnd::ChildTerminal::none;
  if (where == pc::FrontEnd::ChildTerminal::none) return;
  const bool scripted = where == pc::FrontEnd::ChildTerminal::no_input;

  mouse_call(MOUSE_HIDE);
  set_video_mode(3);
  // The line goes to the terminal the shell runs on and onto the cleared
  // screen, which a window goes on showing meanwhile.
  char line[80];
  std::snprintf(line, sizeof line, "Shelling to DOS... type EXIT to return to %s...", "ZEB 4.0");
  write_text(0x07, line, 0, 0);
  set_cursor(0, 2);
  if (fe) fe->suspend(pc::machine);
  std::printf("%s\n\n", line);
  run_shell(scripted);
  if (fe) fe->resume(pc::machine);
  set_video_mode(3);  // the user may have changed the screen meanwhile
  mouse_call(MOUSE_RESET);
  mouse_call(MOUSE_SHOW);
  redraw_screen();
}

void exit_command() { editor.quit_requested = 1; }
