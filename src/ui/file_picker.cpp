#include "ui/file_picker.h"

#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>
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
#include "files/save_questions.h"
#include "pc/cp437.h"
#include "pc/keytable.h"
#include "platform/console.h"

FilePicker picker;

static void reset_picker() { std::memset(&picker, 0, sizeof picker); }
ZEB_REGISTER_RESET(reset_picker);

namespace {

constexpr int NAME_COLUMN_WIDTH = 14;
constexpr int TYPED_ROW = 3;   // "Open: " and the name being typed
constexpr int WHOLE_ROW = 20;  // the whole name of the entry under the pointer
constexpr int HINT_ROW = EDIT_ROWS;  // the edit area's last row: the keys' hint
constexpr int TYPED_MAX = 160;
constexpr std::uint8_t SCAN_SHOW_ALL = pc::SCAN_F1 + 1;  // F2: every file, or only the types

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

// "." and "..", the other directories, then the files, each in name order.
bool listing_before(const Listed& a, const Listed& b) {
  const auto rank = [](const Listed& e) {
    return e.name == "." ? 0 : e.name == ".." ? 1 : e.attr == ENTRY_DIRECTORY ? 2 : 3;
  };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  return a.name < b.name;
}

// A file the listing shows: every file, or those of the picker's type.
bool listed_file(const char* name) {
  if (!picker.types || picker.show_all) return true;
  const std::size_t n = std::strlen(name), t = std::strlen(picker.types);
  return n > t && strcasecmp(name + n - t, picker.types) == 0;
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
    if (attr != ENTRY_DIRECTORY && (std::strlen(n) >= FILE_NAME_SIZE || !listed_file(n))) continue;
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
  char hint[80];
  std::snprintf(hint, sizeof hint, "Type a name or path, Enter opens it  F2: %s  Esc leaves",
                !picker.types ? "" : picker.show_all ? "only the types" : "all files");
  if (picker.types) write_text(0x07, hint, 0, HINT_ROW);
}

// The name being typed, on its row, with the cursor after it.
void draw_typed(const char* typed) {
  char shown[TYPED_MAX + 8];
  std::snprintf(shown, sizeof shown, "Open: %s", typed);
  const int len = static_cast<int>(std::strlen(shown));
  fill_row(0x0F, TYPED_ROW);
  // A long name shows its end, where the typing is.
  write_text(0x0E, len > 79 ? shown + (len - 79) : shown, 0, TYPED_ROW);
  set_cursor(static_cast<std::int16_t>(len > 79 ? 79 : len), TYPED_ROW);
}

// The cells of the listing's five columns of 16 entries.
bool in_listing(int col, int row) { return row >= 4 && row <= 19 && col >= 3 && col <= 78; }

// The entry under the pointer (cell col, row), or -1.
int entry_at(int col, int row) {
  if (!in_listing(col, row)) return -1;
  const int c = (col - 3) / 15, index = (row - 4) * 5 + c;
  return c < 5 && index < picker.entry_count ? index : -1;
}

// The whole name of the pointer's entry below the list: a column shows
// only its first 13 characters.
void draw_whole_name(int index) {
  char shown[82];
  shown[0] = '\0';
  if (index >= 0) {
    char name[PATH_MAX];
    const int n = pc::utf8_to_screen(picker.file_entries[index].name, name, sizeof name - 1);
    name[n] = '\0';
    std::snprintf(shown, sizeof shown, "%.80s", n > 80 ? name + (n - 80) : name);
  }
  pause_pointer();
  fill_row(0x0F, WHOLE_ROW);
  write_text(0x0A, shown, 0, WHOLE_ROW);
  resume_pointer();
}

// What a press or a key in the picker decided: kGoOn, or the result the
// picker ends with (see file_picker).
constexpr int kGoOn = -1;

// A press at cell (col, row): the arrows below the listing turn the page,
// the middle button ends the picker, an entry is entered (a directory) or
// chosen (a file); a press anywhere else leaves.
int press_in_picker(int col, int row, int& page) {
  if (row == 21) {
    if (col < 30) {
      --page;
      return kGoOn;
    }
    if (col > 50) {
      ++page;
      return kGoOn;
    }
    return 2;
  }
  if (!in_listing(col, row)) return 0;
  const int index = entry_at(col, row);
  if (index < 0) return kGoOn;
  const FileEntry& e = picker.file_entries[index];
  if (!(e.attr & ENTRY_DIRECTORY)) {
    set_file_name(e.name);
    return 1;
  }
  page = 0;
  if (chdir(e.name) != 0) {
    // The listing simply stays where it was.
  }
  return kGoOn;
}

// A key: Esc leaves, F2 switches between the picker's types and every file,
// and the name being typed (typed) grows, shrinks with Backspace, or is
// opened by Enter (a directory is entered).
int key_in_picker(std::uint16_t word, char* typed, int& page) {
  const std::uint8_t scan = static_cast<std::uint8_t>(word >> 8);
  const std::uint8_t ch = static_cast<std::uint8_t>(word & 0xFF);
  const std::size_t len = std::strlen(typed);
  if (word == 0 && keyboard.key_pointer_mode) {
    // Tab: keyboard pointer mode, as everywhere
  } else if (scan == pc::SCAN_ESC) {
    return 0;
  } else if (scan == SCAN_SHOW_ALL && picker.types) {
    picker.show_all = !picker.show_all;
    page = 0;
  } else if (scan == pc::SCAN_BACKSPACE) {
    if (len > 0) typed[len - 1] = '\0';
  } else if (scan == pc::SCAN_ENTER) {
    if (len > 0) {
      char host[FILE_NAME_SIZE];
      pc::screen_to_utf8(typed, host, sizeof host);
      typed[0] = '\0';
      struct stat st;
      if (::stat(host, &st) != 0 || !S_ISDIR(st.st_mode)) {
        // A file, or a name that is not there: the load says so.
        set_file_name(host);
        return 1;
      }
      page = 0;
      if (chdir(host) != 0) {
        // The listing stays where it was.
      }
    }
  } else if (ch >= 0x20 && ch != 0x7F && len < TYPED_MAX) {
    typed[len] = static_cast<char>(ch);
    typed[len + 1] = '\0';
    page = 0;  // the listing starts again from its first page
  }
  return kGoOn;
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

int file_picker(int mode, const char* types) {
  static char start_dir[PATH_MAX];
  if (!getcwd(start_dir, sizeof start_dir)) start_dir[0] = '\0';
  // The picker opens where the picture is.
  static char picture_dir[PATH_MAX];
  picture_directory(picture_dir, sizeof picture_dir);
  if (picture_dir[0] && chdir(picture_dir) != 0) {
    // It stays in the current directory.
  }
  picker.types = types;
  picker.show_all = false;
  static char typed[TYPED_MAX + 1];
  typed[0] = '\0';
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
    if (typed[0]) draw_typed(typed);
    mouse_call(MOUSE_SHOW);

    int shown_entry = -2;
    while (pointer.buttons == 0 && key_ready() == 0) {
      mouse_call(MOUSE_TRACK);
      const int e = entry_at(pointer.col, pointer.row);
      if (e != shown_entry) draw_whole_name(shown_entry = e);
    }

    int step;
    if (pointer.buttons != 0) {
      step = press_in_picker(pointer.col, pointer.row, page);
      if (step == kGoOn) wait_release();
    } else {
      step = key_in_picker(read_key(), typed, page);
    }
    if (step != kGoOn) {
      result = step;
      break;
    }
  }
  picker.types = nullptr;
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
