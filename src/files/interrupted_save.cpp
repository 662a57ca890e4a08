#include "files/interrupted_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_read.h"
#include "files/safe_save.h"
#include "files/save_temps.h"
#include "ui/dialog.h"

namespace {

// The question, the name cut at its front so that the line fits the screen
// (the box adds " [YES]/N" and must fit the 80 columns).
std::string restore_question(const char* path) {
  return line_with_name(" A save of ", path, " was cut short. Restore its copy?", 70);
}

// The bytes of the copy, read whole; false when it cannot be read.
bool read_copy(int dir, const char* copy, std::vector<char>& out) {
  std::int64_t size = 0;
  const int fd = open_regular_file_at(dir, copy, false, &size);
  if (fd < 0) return false;
  out.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = read_retrying(fd, out.data() + got, out.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == out.size();
}

}  // namespace

void tidy_before_open(const char* path) {
  // Saves go to the file a link names: that is where they left things.
  char* real = ::realpath(path, nullptr);
  const std::string target = real ? real : path;
  std::free(real);
  const std::size_t slash = target.find_last_of('/');
  const std::string dir_path = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const int dir = safe_save::open_directory(dir_path.c_str());
  if (dir < 0) return;
  save_temps::remove_stale_at(dir);
  char copy[NAME_MAX + 1];
  struct stat st;
  if (save_temps::find_orphan_copy(dir, base.c_str(), copy, sizeof copy) &&
      ::fstatat(dir, base.c_str(), &st, 0) == 0 && confirm(restore_question(path).c_str())) {
    std::vector<char> bytes;
    bool ok = read_copy(dir, copy, bytes);
    if (ok) {
      safe_save::begin(target.c_str());
      safe_save::put(bytes.data(), bytes.size());
      ok = safe_save::commit();
    }
    if (ok) ::unlinkat(dir, copy, 0);
    else message_box(" Error, the copy could not be restored; it stays beside the file ");
  }
  ::close(dir);
}
