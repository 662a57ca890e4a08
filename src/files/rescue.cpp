#include "files/rescue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/canvas.h"
#include "core/state.h"
#include "files/ansi_writer.h"
#include "files/safe_save.h"

namespace {

struct StoredPicture {
  bool valid;  // stored holds what a file holds
  std::uint8_t stored[CANVAS_BYTES];
};

StoredPicture stored_picture;

// At start the picture is the empty one, which needs no file.
void reset_stored_picture() {
  stored_picture.valid = true;
  for (int i = 0; i < CANVAS_BYTES; i += 2) {
    stored_picture.stored[i] = 0x20;
    stored_picture.stored[i + 1] = 0x0F;
  }
}
ZEB_REGISTER_RESET(reset_stored_picture);

bool shows_anything() {
  const int rows = canvas_rows_in_use();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < CANVAS_COLS; ++c)
      if (cell_is_visible(c, r)) return true;
  return false;
}

}  // namespace

void note_picture_stored() {
  std::memcpy(stored_picture.stored, canvas.canvas, CANVAS_BYTES);
  stored_picture.valid = true;
}

void forget_picture_stored() { stored_picture.valid = false; }

bool picture_unstored() {
  if (stored_picture.valid && std::memcmp(stored_picture.stored, canvas.canvas, CANVAS_BYTES) == 0)
    return false;
  return shows_anything();  // an empty picture has nothing to lose
}

namespace {

// The permission bits of the rescue: the picture file's own, so that it is
// open to nobody the picture is not open to; a picture of no file yet gets
// 0600. In a directory shared with others, never more than 0600.
mode_t rescue_mode(bool shared_place) {
  struct stat st;
  mode_t mode = ::stat(canvas.file_name, &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 0777) : 0600;
  if (shared_place) mode &= 0600;
  return mode;
}

// The lowest free "zeb-rescue-N.ans" in the directory open as dir; its name
// into name, false (errno set) when the picture could not be written there.
bool write_rescue_in(int dir, mode_t mode, std::string& name) {
  for (int n = 1; n < 100000; ++n) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "zeb-rescue-%d.ans", n);
    struct stat st;
    if (::fstatat(dir, entry, &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    set_file_name(entry);
    if (write_ansi_new_at(dir, mode)) {
      name = entry;
      return true;
    }
    if (errno != EEXIST) return false;  // EEXIST: someone took the name meanwhile
  }
  errno = EEXIST;
  return false;
}

// The current directory's path, of any length; empty when it has none.
std::string current_directory() {
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return "";
  std::string s = cwd;
  std::free(cwd);
  return s;
}

const char* absolute_env(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? v : nullptr;
}

}  // namespace

const char* write_rescue_file() {
  static std::string path;
  path.clear();
  // The current directory, then the home directory, then a private file in
  // the user's runtime directory or the system's temporary one: the first
  // place that takes it.
  struct Place {
    const char* dir;  // null: the current directory
    bool shared;
  };
  const char* tmp = absolute_env("TMPDIR");
  const Place places[] = {
      {nullptr, false},
      {absolute_env("HOME"), false},
      {absolute_env("XDG_RUNTIME_DIR"), true},
      {tmp ? tmp : P_tmpdir, true},
      {tmp ? P_tmpdir : nullptr, true},
  };
  char old_name[FILE_NAME_SIZE];
  std::snprintf(old_name, sizeof old_name, "%s", canvas.file_name);
  int first_error = 0;
  for (std::size_t i = 0; i < sizeof places / sizeof places[0]; ++i) {
    const Place& p = places[i];
    if (i > 0 && !p.dir) continue;
    set_file_name(old_name);  // whose bits the rescue gets
    const mode_t mode = rescue_mode(p.shared);
    const int dir = safe_save::open_directory(p.dir ? p.dir : ".");
    std::string name;
    const bool ok = dir >= 0 && write_rescue_in(dir, mode, name);
    const int err = errno;
    if (dir >= 0) ::close(dir);
    if (ok) {
      std::string where = p.dir ? p.dir : current_directory();
      if (where.empty()) where = ".";
      if (where.back() != '/') where += '/';
      path = where + name;
      return path.c_str();
    }
    if (first_error == 0) first_error = err;
  }
  errno = first_error;
  return path.c_str();
}
