#include "files/safe_save.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>

namespace safe_save {

namespace {

constexpr std::size_t kBufferSize = 65536;
constexpr int kMaxLinks = 40;

struct Save {
  bool open;
  bool failed;
  bool in_place;   // a device written directly, no rename
  bool exclusive;
  bool replacing;  // a regular file of the target's name existed at begin
  std::size_t total;  // bytes put
  int fd;
  int error;       // the first errno of a failure
  std::size_t used;
  char target[PATH_MAX];
  char temp[PATH_MAX];
  std::uint8_t buffer[kBufferSize];
};

Save save;

void fail(int err) {
  if (!save.failed) save.error = err;
  save.failed = true;
}

bool write_all(const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(save.fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      return false;
    }
    if (w == 0) {
      fail(EIO);
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

void flush_buffer() {
  if (save.failed || save.used == 0) {
    save.used = 0;
    return;
  }
  write_all(save.buffer, save.used);
  save.used = 0;
}

// Follows a chain of symbolic links to the name that is to be written.
bool resolve_links(const char* path, char* out) {
  if (std::strlen(path) >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::strcpy(out, path);
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (::lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    ssize_t n = ::readlink(out, link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    if (link[0] == '/') {
      std::strcpy(out, link);
      continue;
    }
    // A relative target is relative to the link's own directory.
    const char* slash = std::strrchr(out, '/');
    std::size_t dir_len = slash ? static_cast<std::size_t>(slash - out) + 1 : 0;
    if (dir_len + static_cast<std::size_t>(n) >= PATH_MAX) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::memmove(out + dir_len, link, static_cast<std::size_t>(n) + 1);
  }
  errno = ELOOP;
  return false;
}

// The directory part of target, "." when it has none.
void directory_of(const char* target, char* out) {
  const char* slash = std::strrchr(target, '/');
  if (!slash) {
    std::strcpy(out, ".");
  } else if (slash == target) {
    std::strcpy(out, "/");
  } else {
    std::size_t n = static_cast<std::size_t>(slash - target);
    std::memcpy(out, target, n);
    out[n] = '\0';
  }
}

bool open_temp() {
  const char* slash = std::strrchr(save.target, '/');
  std::size_t dir_len = slash ? static_cast<std::size_t>(slash - save.target) + 1 : 0;
  const char* base = save.target + dir_len;
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    int n = std::snprintf(save.temp, sizeof save.temp, "%.*s.%s.%ld-%u.zeb-tmp",
                          static_cast<int>(dir_len), save.target, base,
                          static_cast<long>(::getpid()), counter++);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof save.temp) {
      errno = ENAMETOOLONG;
      return false;
    }
    save.fd = ::open(save.temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (save.fd >= 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Renames the finished new file over the target (or beside it, never over
// an existing file, when exclusive).
bool put_in_place() {
  if (!save.exclusive) return ::rename(save.temp, save.target) == 0;
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, save.temp, AT_FDCWD, save.target, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  if (::link(save.temp, save.target) != 0) return false;
  ::unlink(save.temp);
  return true;
}

void sync_directory() {
  char dir[PATH_MAX];
  directory_of(save.target, dir);
  int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool has_control_char(const char* name) {
  for (const char* p = name; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20) return true;
  return false;
}

}  // namespace

namespace {

enum class Mode { follow_links, exclusive, regular_only };

bool begin_save(const char* path, Mode mode) {
  const bool exclusive = mode == Mode::exclusive;
  if (save.open) abort();
  save.open = true;
  save.failed = false;
  save.in_place = false;
  save.exclusive = exclusive;
  save.replacing = false;
  save.fd = -1;
  save.error = 0;
  save.used = 0;
  save.total = 0;
  save.temp[0] = '\0';
  if (path[0] == '\0') {
    fail(ENOENT);
    return false;
  }
  if (mode != Mode::follow_links) {
    // A link of that name is never followed.
    if (std::strlen(path) >= PATH_MAX) {
      fail(ENAMETOOLONG);
      return false;
    }
    std::strcpy(save.target, path);
  } else if (!resolve_links(path, save.target)) {
    fail(errno);
    return false;
  }
  struct stat st;
  if ((mode == Mode::follow_links ? ::stat(save.target, &st) : ::lstat(save.target, &st)) == 0) {
    if (exclusive) {  // anything of that name, a link or a directory too
      fail(EEXIST);
      return false;
    }
    if (mode == Mode::regular_only && !S_ISREG(st.st_mode)) {
      fail(S_ISLNK(st.st_mode) ? ELOOP : EEXIST);
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      fail(EISDIR);
      return false;
    }
    if (S_ISCHR(st.st_mode)) {
      save.in_place = true;
      save.fd = ::open(save.target, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
      if (save.fd < 0) {
        fail(errno);
        return false;
      }
      return true;
    }
    if (!S_ISREG(st.st_mode)) {  // a pipe, a socket, a block device
      fail(EINVAL);
      return false;
    }
    // A file we may not write stays as it is, as it would with a write in place.
    if (::access(save.target, W_OK) != 0) {
      fail(errno);
      return false;
    }
    save.replacing = true;
  } else if (errno != ENOENT) {
    fail(errno);
    return false;
  } else if (has_control_char(save.target)) {
    // No new file gets a name with a control character (Esc or Ctrl+letter
    // typed into the name), which could not be a file name on DOS either.
    fail(EINVAL);
    return false;
  }
  if (!open_temp()) {
    fail(errno);
    save.temp[0] = '\0';  // nothing of ours to remove
    return false;
  }
  if (save.replacing) {
    // Keep the old file's permission bits, and its owner where we may.
    if (::fchmod(save.fd, st.st_mode & 07777) != 0) {
      fail(errno);
      return false;
    }
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      if (::fchown(save.fd, st.st_uid, st.st_gid) == 0)
        (void)::fchmod(save.fd, st.st_mode & 07777);  // chown may drop set-id bits
    }
  }
  return true;
}

}  // namespace

bool begin(const char* path, bool exclusive) {
  return begin_save(path, exclusive ? Mode::exclusive : Mode::follow_links);
}

bool begin_regular(const char* path) { return begin_save(path, Mode::regular_only); }

std::size_t size() { return save.total; }

void put(std::uint8_t b) {
  if (save.used == kBufferSize) flush_buffer();
  save.buffer[save.used++] = b;
  ++save.total;
}

void put(const void* data, std::size_t n) {
  const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    if (save.used == kBufferSize) flush_buffer();
    std::size_t k = kBufferSize - save.used;
    if (k > n) k = n;
    std::memcpy(save.buffer + save.used, p, k);
    save.used += k;
    save.total += k;
    p += k;
    n -= k;
  }
}

bool commit() {
  if (!save.open) return false;
  flush_buffer();
  if (!save.failed && !save.in_place && ::fsync(save.fd) != 0) fail(errno);
  if (save.fd >= 0 && ::close(save.fd) != 0) fail(errno);
  save.fd = -1;
  if (save.in_place) {
    save.open = false;
    return !save.failed;
  }
  if (!save.failed && !put_in_place()) fail(errno);
  if (save.failed) {
    if (save.temp[0] != '\0') ::unlink(save.temp);
    save.open = false;
    errno = save.error;
    return false;
  }
  sync_directory();
  save.open = false;
  return true;
}

void abort() {
  if (!save.open) return;
  if (save.fd >= 0) ::close(save.fd);
  save.fd = -1;
  if (!save.in_place && save.temp[0] != '\0') ::unlink(save.temp);
  save.open = false;
}

}  // namespace safe_save
