#include "files/rescue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/canvas.h"
#include "core/state.h"
#include "files/ansi_writer.h"

namespace {

struct StoredPicture {
  bool valid;  // stored holds what a file holds
  std::uint8_t stored[CANVAS_BYTES];
  char rescue_path[PATH_MAX + FILE_NAME_SIZE + 2];
};

StoredPicture stored_picture;

// At start the picture is the empty one, which needs no file.
void reset_stored_picture() {
  stored_picture.valid = true;
  for (int i = 0; i < CANVAS_BYTES; i += 2) {
    stored_picture.stored[i] = 0x20;
    stored_picture.stored[i + 1] = 0x0F;
  }
  stored_picture.rescue_path[0] = '\0';
}
ZEB_REGISTER_RESET(reset_stored_picture);

bool shows_anything() {
  for (int r = 0; r < CANVAS_ROWS; ++r)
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

// The lowest free "zeb-rescue-N.ans" in dir (empty for the current
// directory); false when the picture could not be written there.
bool write_rescue_in(const char* dir) {
  char* out = stored_picture.rescue_path;
  char name[FILE_NAME_SIZE];
  for (int n = 1; n < 100000; ++n) {
    int len = std::snprintf(name, sizeof name, "%s%szeb-rescue-%d.ans", dir, dir[0] ? "/" : "", n);
    if (len < 0 || len >= static_cast<int>(sizeof name)) {
      errno = ENAMETOOLONG;
      return false;
    }
    struct stat st;
    if (::lstat(name, &st) == 0) continue;
    set_file_name(name);
    if (write_ansi_new()) {
      char cwd[PATH_MAX];
      if (name[0] != '/' && ::getcwd(cwd, sizeof cwd))
        std::snprintf(out, sizeof stored_picture.rescue_path, "%s/%s", cwd, name);
      else
        std::snprintf(out, sizeof stored_picture.rescue_path, "%s", name);
      return true;
    }
    if (errno != EEXIST) return false;  // EEXIST: someone took the name meanwhile
  }
  errno = EEXIST;
  return false;
}

}  // namespace

const char* write_rescue_file() {
  stored_picture.rescue_path[0] = '\0';
  if (write_rescue_in("")) return stored_picture.rescue_path;
  // The current directory may not take files: the home directory then.
  int err = errno;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/' && write_rescue_in(home)) return stored_picture.rescue_path;
  errno = err;
  return stored_picture.rescue_path;
}
