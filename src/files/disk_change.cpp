/*
 * Keeps one record, a name with its stat, and compares it with a fresh stat when asked what
 * changed. Each noted load or save replaces the record. A load must be noted before file_read
 * opens another file, since its stat comes from last_file_opened.
 */
#include "files/disk_change.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "core/canvas.h"
#include "core/state.h"
#include "files/file_read.h"
#include "files/safe_save.h"

namespace {

struct FileOnDisk {
  bool known;
  char name[FILE_NAME_SIZE];
  struct stat st;
};
FileOnDisk file_on_disk;

void reset_file_on_disk() { file_on_disk = FileOnDisk{}; }
ZEB_REGISTER_RESET(reset_file_on_disk);

void note(const char* name, const struct stat& st) {
  file_on_disk.known = true;
  std::strncpy(file_on_disk.name, name, sizeof file_on_disk.name - 1);
  file_on_disk.name[sizeof file_on_disk.name - 1] = '\0';
  file_on_disk.st = st;
}

}  // namespace

void note_file_loaded(const char* name) { note(name, last_file_opened()); }

void note_file_saved(const char* name) {
  struct stat st;
  if (safe_save::saved_file(&st)) note(name, st);
  else file_on_disk.known = false;  // a device: nothing to compare
}

std::string change_on_disk(const char* name) {
  const FileOnDisk& f = file_on_disk;
  struct stat now;
  if (!f.known || ::stat(name, &now) != 0 || !S_ISREG(now.st_mode)) return "";
  // Device and inode identify the file, so a noted file reached by another name is still compared.
  const bool same_file = now.st_dev == f.st.st_dev && now.st_ino == f.st.st_ino;
  if (!same_file && std::strcmp(name, f.name) != 0) return "";  // another file altogether
  std::string what;
  const auto add = [&](const char* s) { what += (what.empty() ? "" : ", ") + std::string(s); };
  // A longer, newer file moved over the noted name gives "replaced, size, time".
  if (!same_file) add("replaced");
  if (now.st_size != f.st.st_size) add("size");
  if (now.st_mtim.tv_sec != f.st.st_mtim.tv_sec || now.st_mtim.tv_nsec != f.st.st_mtim.tv_nsec) add("time");
  return what;
}
