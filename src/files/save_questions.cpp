#include "files/save_questions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/canvas.h"
#include "core/state.h"
#include "files/cut_load.h"
#include "files/file_commands.h"
#include "files/rescue.h"
#include "ui/dialog.h"

namespace {

struct SaveQuestions {
  bool named;
  char start_dir[PATH_MAX];
};

SaveQuestions questions;

void reset_save_questions() { std::memset(&questions, 0, sizeof questions); }
ZEB_REGISTER_RESET(reset_save_questions);

const char* last_component(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// A question about a file: HEAD NAME TAIL, the name cut at the front to fit
// the dialog's row with its answers.
std::string question_about(const char* head, const char* host_name, const char* tail, int answers_width) {
  return line_with_name(head, host_name, tail, 78 - answers_width);
}

}  // namespace

void note_picture_named(bool named) { questions.named = named; }
bool picture_named() { return questions.named; }

void note_start_directory() {
  if (!getcwd(questions.start_dir, sizeof questions.start_dir)) questions.start_dir[0] = '\0';
}

bool picture_may_go(const char* question_if_stored) {
  if (!picture_unstored()) return confirm(question_if_stored) != 0;
  const std::string question = question_about(" Save changes to ", last_component(canvas.file_name), "?", 22);
  switch (ask_yes_no_cancel(question.c_str())) {
    case Answer::yes: return picture_named() ? save_picture() : save_as_typed_name();
    case Answer::no: return true;
    case Answer::cancel: break;
  }
  return false;
}

bool may_replace(const char* host_name) {
  struct stat st;
  // A directory is no file to replace: the save fails and says so.
  if (::stat(host_name, &st) != 0 || S_ISDIR(st.st_mode)) return true;
  return confirm(question_about(" ", last_component(host_name), " exists. Replace it?", 9).c_str()) != 0;
}

void picture_directory(char* out, int size) {
  const std::size_t n = static_cast<std::size_t>(size);
  if (!picture_named()) {
    std::snprintf(out, n, "%s", questions.start_dir);
    return;
  }
  const char* slash = std::strrchr(canvas.file_name, '/');
  if (!slash) {
    out[0] = '\0';  // beside the picture: the current directory
    return;
  }
  const int len = slash == canvas.file_name ? 1 : static_cast<int>(slash - canvas.file_name);
  std::snprintf(out, n, "%.*s", len, canvas.file_name);
}

bool typed_name_to_path(const char* typed, const char* extension, char* out) {
  char dir[PATH_MAX];
  dir[0] = '\0';
  if (typed[0] != '/') {
    picture_directory(dir, sizeof dir);
    // Relative to the current directory itself a name stays as typed.
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) && std::strcmp(cwd, dir) == 0) dir[0] = '\0';
  }
  const char* last = last_component(typed);
  const char* dot = std::strrchr(last, '.');
  // "name." asks for the name without an extension, as on DOS; ".name"
  // has none.
  const bool has_extension = dot && dot != last;
  const bool bare = has_extension && dot[1] == '\0';
  const int typed_len = static_cast<int>(std::strlen(typed)) - (bare ? 1 : 0);
  const std::size_t dlen = std::strlen(dir);
  const char* sep = dlen == 0 || dir[dlen - 1] == '/' ? "" : "/";
  const int n = std::snprintf(out, FILE_NAME_SIZE, "%s%s%.*s%s", dir, sep, typed_len, typed,
                              has_extension ? "" : extension);
  return n > 0 && n < FILE_NAME_SIZE;
}

bool cut_file_may_shrink(const char* host_name) {
  std::int32_t rows = 0;
  if (!is_cut_file(host_name, &rows)) return true;
  char tail[80];
  std::snprintf(tail, sizeof tail, " has %ld rows, only %d loaded. Save and lose the rest?", static_cast<long>(rows),
                CANVAS_ROWS);
  if (!confirm(question_about(" ", last_component(host_name), tail, 9).c_str())) return false;
  forget_cut_load();  // agreed: the file may hold the picture as it stands
  return true;
}
