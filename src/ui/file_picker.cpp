#include "ui/file_picker.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/state.h"
#include "pc/cp437.h"
#include "platform/console.h"

FilePicker picker;

static void reset_picker() { std::memset(&picker, 0, sizeof picker); }
ZEB_REGISTER_RESET(reset_picker);

namespace {

constexpr int NAME_COLUMN_WIDTH = 14;

struct Listed {
  std::string name;
  std::uint8_t attr;
};

// The whole listing, read again at every call; kept so that its storage is
// reused from one call to the next.
std::vector<Listed> listing;

bool is_dot_entry(const char* n) { return std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0; }

// Directories and regular files are listed; devices, pipes and sockets are
// not (reading one could block for ever). A link is taken for what it points
// to; a dangling link is listed as a file, which then fails to load.
bool classify(const dirent* e, std::uint8_t& attr) {
  unsigned char type = e->d_type;
  if (type == DT_LNK || type == DT_UNKNOWN) {
    struct stat st;
    if (stat(e->d_name, &st) != 0) {
      attr = ENTRY_FILE;
      return true;
    }
    if (S_ISDIR(st.st_mode)) type = DT_DIR;
    else if (S_ISREG(st.st_mode)) type = DT_REG;
    else return false;
  }
  if (type == DT_DIR) {
    attr = ENTRY_DIRECTORY;
    return true;
  }
  if (type == DT_REG) {
    attr = ENTRY_FILE;
    return true;
  }
  return false;
}

// "." and ".." first, then every other entry in name order.
bool listing_before(const Listed& a, const Listed& b) {
  const int ra = a.name == "." ? 0 : a.name == ".." ? 1 : 2;
  const int rb = b.name == "." ? 0 : b.name == ".." ? 1 : 2;
  if (ra != rb) return ra < rb;
  return a.name < b.name;
}

void read_listing() {
  listing.clear();
  DIR* d = opendir(".");
  if (!d) {
    // A directory that may be entered but not read (another user's home):
    // "." and ".." still lead back out of it.
    if (errno == EACCES) {
      listing.push_back({".", ENTRY_DIRECTORY});
      listing.push_back({"..", ENTRY_DIRECTORY});
    }
    return;
  }
  while (const dirent* e = readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && !is_dot_entry(n)) continue;  // hidden
    std::uint8_t attr = 0;
    if (!classify(e, attr)) continue;
    // file_name must be able to hold a file's whole name.
    if (attr != ENTRY_DIRECTORY && std::strlen(n) >= FILE_NAME_SIZE) continue;
    listing.push_back({n, attr});
  }
  closedir(d);
  std::sort(listing.begin(), listing.end(), listing_before);
}

// A name as its column shows it: host names are UTF-8, the screen code page
// 437, and a name longer than the column ends in '~'. Characters that the
// code page lacks, and control characters, show as '?'.
void column_label(const char* name, char* out) {
  int n = pc::utf8_to_screen(name, out, NAME_COLUMN_WIDTH + 1);
  if (n > NAME_COLUMN_WIDTH) {
    n = NAME_COLUMN_WIDTH;
    out[n - 1] = '~';
  }
  out[n] = '\0';
}

void draw_listing(int mode) {
  static char cwd[PATH_MAX + 1];
  static char path[PATH_MAX + 1];
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
  // In code page 437 like the names; a long path shows its end, where the
  // current directory's name is.
  const int len = pc::utf8_to_screen(cwd, path, PATH_MAX);
  path[len] = '\0';
  write_text(0x0C, len > 80 ? path + (len - 80) : path, 0, 2);

  for (int i = 0; i < picker.entry_count; ++i) {
    const FileEntry& e = picker.file_entries[i];
    char label[NAME_COLUMN_WIDTH + 1];
    column_label(e.name, label);
    write_text(e.attr == ENTRY_DIRECTORY ? 0x0C : 0x0A, label,
               static_cast<std::int16_t>(3 + 15 * (i % 5)), static_cast<std::int16_t>(4 + i / 5));
  }
  write_text(0x1F, "     <     ", 15, 21);
  write_text(0x1F, "     >     ", 55, 21);
  write_text(0x5C, mode == 1 ? "[ Cancel ]" : "[   OK   ]", 36, 21);
}

}  // namespace

void read_directory(int page) {
  picker.entry_count = 0;
  if (page < 0) return;
  read_listing();
  const long long first = static_cast<long long>(PICKER_PAGE_ENTRIES) * page;
  for (long long k = first; k < static_cast<long long>(listing.size()) &&
                            picker.entry_count < PICKER_PAGE_ENTRIES;
       ++k) {
    FileEntry& e = picker.file_entries[picker.entry_count++];
    std::snprintf(e.name, sizeof e.name, "%s", listing[static_cast<std::size_t>(k)].name.c_str());
    e.attr = listing[static_cast<std::size_t>(k)].attr;
  }
}

void keep_name_across_chdir(const char* old_dir, char* name) {
  char now[PATH_MAX];
  if (name[0] == '/' || name[0] == '\0' || old_dir[0] != '/') return;
  if (getcwd(now, sizeof now) && std::strcmp(now, old_dir) == 0) return;
  char full[FILE_NAME_SIZE];
  const int n = std::snprintf(full, sizeof full, "%s%s%s", old_dir,
                              old_dir[std::strlen(old_dir) - 1] == '/' ? "" : "/", name);
  if (n < 0 || n >= FILE_NAME_SIZE) return;
  std::memcpy(name, full, static_cast<std::size_t>(n) + 1);
}

int file_picker(int mode) {
  static char start_dir[PATH_MAX];
  if (!getcwd(start_dir, sizeof start_dir)) start_dir[0] = '\0';
  int page = 0;
  int result = 0;
  redraw_screen();
  clear_edit_area();
  set_cursor(0, 2);
  for (;;) {
    if (page < 0) page = 0;
    read_directory(page);
    if (picker.entry_count == 0) {
      // Past the last page the last page shows again.
      --page;
      if (page == -1) break;
      read_directory(page);
    }
    clear_edit_area();
    mouse_call(MOUSE_HIDE);
    draw_listing(mode);
    mouse_call(MOUSE_SHOW);

    while (pointer.buttons == 0 && key_ready() == 0) mouse_call(MOUSE_TRACK);

    if (pointer.buttons != 0) {
      const int col = pointer.col, row = pointer.row;
      if (row == 21) {
        if (col < 30) {
          --page;
        } else if (col > 50) {
          ++page;
        } else {
          result = 2;
          break;
        }
      } else if (row < 4 || row > 19 || col < 3 || col > 78) {
        break;
      } else {
        const int r = row - 4, c = (col - 3) / 15;
        const int index = r * 5 + c;
        if (c < 5 && index < picker.entry_count) {
          const FileEntry& e = picker.file_entries[index];
          if (e.attr & ENTRY_DIRECTORY) {
            page = 0;
            if (chdir(e.name) != 0) {
              // The listing simply stays where it was.
            }
          } else {
            set_file_name(e.name);
            result = 1;
            break;
          }
        }
      }
      wait_release();
    } else {
      // No drives here: a letter only starts again from the first page.
      const int ch = std::toupper(read_key() & 0xFF);
      if (ch >= 'A' && ch <= 'Z') page = 0;
    }
  }
  // Save must still write the picture's own file, wherever the user went.
  if (result != 1) {
    char name[FILE_NAME_SIZE];
    std::memcpy(name, canvas.file_name, FILE_NAME_SIZE);
    keep_name_across_chdir(start_dir, name);
    if (std::strcmp(name, canvas.file_name) != 0) set_file_name(name);
  }
  redraw_screen();
  wait_release();
  return result;
}
