#include "files/save_temps.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace save_temps {

namespace {

constexpr char kTempSuffix[] = ".zeb-tmp";
constexpr char kCopySuffix[] = ".zeb-copy";
constexpr int kMaxDigits = 10;  // beyond any pid and any count of saves

const char* suffix_of(Kind kind) { return kind == Kind::Temp ? kTempSuffix : kCopySuffix; }

bool ends_with(const char* s, std::size_t len, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return len >= n && std::memcmp(s + len - n, tail, n) == 0;
}

// The decimal number that ends s[0..end) as %ld or %u print it (no sign, no
// leading zero); its first digit's index goes to start. False if none.
bool number_before(const char* s, std::size_t end, std::size_t* start, long* value) {
  std::size_t i = end;
  while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
  const std::size_t digits = end - i;
  if (digits == 0 || digits > kMaxDigits || (digits > 1 && s[i] == '0')) return false;
  long v = 0;
  for (std::size_t k = i; k < end; ++k) v = v * 10 + (s[k] - '0');
  *start = i;
  *value = v;
  return true;
}

bool process_gone(long pid) {
  if (pid <= 0 || pid > INT_MAX) return false;  // no pid of ours: leave it
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// True when the two open files hold the same bytes.
bool same_bytes(int a, int b) {
  struct stat sa, sb;
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
  static char ba[65536], bb[65536];
  for (off_t at = 0; at < sa.st_size;) {
    const ssize_t na = ::pread(a, ba, sizeof ba, at);
    if (na <= 0) return false;
    ssize_t nb = 0;
    while (nb < na) {
      const ssize_t k = ::pread(b, bb + nb, static_cast<std::size_t>(na - nb), at + nb);
      if (k <= 0) return false;
      nb += k;
    }
    if (std::memcmp(ba, bb, static_cast<std::size_t>(na)) != 0) return false;
    at += na;
  }
  return true;
}

// A kept copy is stale once the original holds the same bytes: the write
// in place ended, only the removal of the copy was not done.
bool copy_redundant(int dir_fd, const char* copy, const char* base) {
  const int c = ::openat(dir_fd, copy, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (c < 0) return false;
  const int o = ::openat(dir_fd, base, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  const bool same = o >= 0 && ::fstat(o, &st) == 0 && S_ISREG(st.st_mode) && same_bytes(c, o);
  if (o >= 0) ::close(o);
  ::close(c);
  return same;
}

}  // namespace

bool make_name(const char* target, long pid, unsigned n, Kind kind, char* out, std::size_t size) {
  const char* slash = std::strrchr(target, '/');
  const std::size_t dir_len = slash ? static_cast<std::size_t>(slash - target) + 1 : 0;
  const int len = std::snprintf(out, size, "%.*s.%s.%ld-%u%s", static_cast<int>(dir_len), target, target + dir_len,
                                pid, n, suffix_of(kind));
  return len >= 0 && static_cast<std::size_t>(len) < size;
}

bool parse_name(const char* entry, Kind* kind, long* pid, char* base, std::size_t base_size) {
  const std::size_t len = std::strlen(entry);
  if (len == 0 || entry[0] != '.') return false;
  std::size_t end;
  if (ends_with(entry, len, kTempSuffix)) {
    *kind = Kind::Temp;
    end = len - std::strlen(kTempSuffix);
  } else if (ends_with(entry, len, kCopySuffix)) {
    *kind = Kind::Copy;
    end = len - std::strlen(kCopySuffix);
  } else {
    return false;
  }
  std::size_t start;
  long count;
  if (!number_before(entry, end, &start, &count) || start == 0 || entry[start - 1] != '-') return false;
  if (!number_before(entry, start - 1, &start, pid) || *pid <= 0 || start == 0 || entry[start - 1] != '.') return false;
  const std::size_t base_len = start - 2;  // between the leading dot and the dot before the pid
  if (base_len == 0 || base_len >= base_size) return false;
  std::memcpy(base, entry + 1, base_len);
  base[base_len] = '\0';
  return true;
}

namespace {

// Lists the directory open as dir_fd without taking that descriptor.
DIR* list_directory(int dir_fd) {
  const int fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  DIR* d = ::fdopendir(fd);  // shares the descriptor's place: from the start
  if (!d) ::close(fd);
  else ::rewinddir(d);
  return d;
}

// True when a and b (bare names in the directory open as dir_fd) are one
// file: the same name, or two hard links to it.
bool same_file(int dir_fd, const char* a, const char* b) {
  if (std::strcmp(a, b) == 0) return true;
  struct stat sa, sb;
  return ::fstatat(dir_fd, a, &sa, AT_SYMLINK_NOFOLLOW) == 0 && ::fstatat(dir_fd, b, &sb, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool find_orphan_copy(int dir_fd, const char* base, char* out, std::size_t out_size) {
  DIR* d = list_directory(dir_fd);
  if (!d) return false;
  const uid_t me = ::geteuid();
  bool found = false;
  struct timespec newest {};
  while (struct dirent* e = ::readdir(d)) {
    Kind kind;
    long pid;
    char name[256];
    if (!parse_name(e->d_name, &kind, &pid, name, sizeof name) || kind != Kind::Copy) continue;
    // A copy made under another name of the file is this file's copy too.
    if (!same_file(dir_fd, name, base)) continue;
    struct stat st;
    if (::fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != me || !process_gone(pid)) continue;
    if (copy_redundant(dir_fd, e->d_name, base)) continue;
    const bool newer = st.st_mtim.tv_sec > newest.tv_sec ||
                       (st.st_mtim.tv_sec == newest.tv_sec && st.st_mtim.tv_nsec > newest.tv_nsec);
    if ((found && !newer) || std::strlen(e->d_name) >= out_size) continue;
    std::strcpy(out, e->d_name);
    newest = st.st_mtim;
    found = true;
  }
  ::closedir(d);
  return found;
}

void remove_stale_at(int dir_fd) {
  DIR* d = list_directory(dir_fd);
  if (!d) return;
  const uid_t me = ::geteuid();
  while (struct dirent* e = ::readdir(d)) {
    Kind kind;
    long pid;
    char base[256];
    if (!parse_name(e->d_name, &kind, &pid, base, sizeof base)) continue;
    struct stat st;
    if (::fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != me || !process_gone(pid)) continue;
    if (kind == Kind::Copy && !copy_redundant(dir_fd, e->d_name, base)) continue;
    ::unlinkat(dir_fd, e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace save_temps
