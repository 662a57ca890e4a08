#include "files/optimiser.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "ui/dialog.h"
#include "ui/file_picker.h"

std::string optimised_name(const std::string& name) {
  std::string out = name;
  if (!out.empty()) out.back() = '5';
  return out;
}

long saving_percent(long before, long after) {
  if (before == 0) before = 1;
  return 100 - (after * 100) / before;
}

// A name whose final extension is .ans in any case; names starting with a
// dot are hidden, as DOS's search skipped hidden files.
static bool is_ansi_name(const char* name) {
  std::size_t n = std::strlen(name);
  if (n < 5 || name[0] == '.') return false;
  const char* ext = name + n - 4;
  return ext[0] == '.' && (ext[1] | 0x20) == 'a' && (ext[2] | 0x20) == 'n' && (ext[3] | 0x20) == 's';
}

// The .ANS files of the current directory, regular files only, in name
// order (the host's own order is arbitrary). Taken before anything is
// written, so the outputs never join the list.
static std::vector<std::string> find_ansi_files() {
  std::vector<std::string> names;
  DIR* d = opendir(".");
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    if (!is_ansi_name(e->d_name)) continue;
    struct stat st;
    if (stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// True when path names the same file as one of the inputs (through a link,
// say): writing it would overwrite an input.
static bool is_an_input(const std::string& path, const std::vector<std::string>& inputs) {
  struct stat out;
  if (stat(path.c_str(), &out) != 0) return false;
  for (const std::string& in : inputs) {
    struct stat st;
    if (stat(in.c_str(), &st) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino) return true;
  }
  return false;
}

// The length of a file, or -1 (errno set) when it cannot be opened.
static long file_length(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  long n = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) n = std::ftell(f);
  int saved = errno;
  std::fclose(f);
  errno = saved;
  return n;
}

static std::string reason(const char* what, int err) {
  std::string r = what;
  if (err != 0) r += std::string(": ") + std::strerror(err);
  return r;
}

bool optimize_directory() {
  int files = 0;
  long sum_before = 0, sum_after = 0;
  const std::vector<std::string> names = find_ansi_files();

  // A log that is one of the inputs (through a link) would truncate it.
  std::FILE* log = is_an_input(OPTIMISER_LOG, names) ? nullptr : std::fopen(OPTIMISER_LOG, "wb");
  if (!log) {
    std::string text = std::string(" Error, could not create ") + OPTIMISER_LOG + " ";
    message_box(text.c_str());
    return false;
  }

  for (const std::string& name : names) {
    set_file_name(name.c_str());
    errno = 0;
    long before = file_length(name.c_str());
    std::string failure;
    long after = 0;
    if (name.size() >= FILE_NAME_SIZE) {
      // file_name would hold it cut short, and the reader and the writer
      // would work on some other file.
      failure = "not read: the name is too long";
    } else if (before < 0 || !read_ansi()) {
      failure = reason("cannot be read", errno);
    } else {
      const std::string out = optimised_name(name);
      set_file_name(out.c_str());
      errno = 0;
      if (is_an_input(out, names)) {
        failure = "not written: " + out + " is one of the input files";
      } else if (!write_ansi()) {
        failure = reason(("cannot write " + out).c_str(), errno);
      } else {
        errno = 0;
        after = file_length(out.c_str());
        if (after < 0) failure = reason(("cannot read back " + out).c_str(), errno);
      }
    }
    if (!failure.empty()) {
      std::fprintf(log, "%14s %s\r\n", name.c_str(), failure.c_str());
      continue;
    }
    if (before == 0) before = 1;
    std::fprintf(log, "%14s %8ld %8ld %3ld%%\r\n", name.c_str(), before, after,
                 saving_percent(before, after));
    sum_before += before;
    sum_after += after;
    ++files;
  }
  if (sum_before == 0) sum_before = 1;
  std::fprintf(log, "---------------------------------------------------------\r\n");
  std::fprintf(log, " %7d Files %8ld %8ld %3ld%%\r\n", files, sum_before, sum_after,
               saving_percent(sum_before, sum_after));
  bool log_ok = std::ferror(log) == 0;
  if (std::fclose(log) != 0) log_ok = false;

  set_file_name(OPTIMISER_LOG);
  read_ansi();
  if (!log_ok) {
    std::string text = std::string(" Error, could not write ") + OPTIMISER_LOG + " ";
    message_box(text.c_str());
  }
  return true;
}

void optimize_command() {
  // A click on a file ends the picker with that file's name as the current
  // one, although nothing was loaded: a later Save would then write the
  // picture over that file. The picture keeps naming its own file instead.
  char old_name[FILE_NAME_SIZE];
  std::snprintf(old_name, sizeof old_name, "%s", canvas.file_name);
  static char old_dir[PATH_MAX];
  if (!getcwd(old_dir, sizeof old_dir)) old_dir[0] = '\0';
  const int r = file_picker(0);
  if (r == 1) {
    keep_name_across_chdir(old_dir, old_name);
    set_file_name(old_name);
    redraw_screen();
  }
  if (r != 2) return;
  if (!confirm("Are you sure you want to optimize your ANSIs.  They are saved as AN5s.")) return;
  optimize_directory();
}
