#include "files/safe_save.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "files/file_attributes.h"
#include "files/save_batch.h"
#include "files/save_paths.h"
#include "files/save_temps.h"

namespace safe_save {

namespace {

constexpr std::size_t kBufferSize = 65536;

struct Save {
  bool open;
  bool failed;
  bool in_place;   // a device written directly, no rename
  bool exclusive;
  bool replacing;  // a regular file of the target's name existed at begin
  bool batch;      // begun by begin_regular_at
  bool lazy;       // the new file is made only when bytes must go out
  struct stat old; // the file replaced, when replacing
  bool write_over; // that file is written over in place: it has more than one
                   // name, or an owner or group that a new file could not get
  int dir;         // the target's directory
  bool own_dir;    // opened by begin (closed at the end), else the caller's
  mode_t new_mode; // of a file that replaces none
  int fd;          // the new file, open for reading too
  int error;       // the first errno of a failure
  unsigned number; // N of the new file's name
  std::size_t used;
  std::uint64_t written;
  bool have_saved; // saved describes the file last put in place
  struct stat saved;
  char target[NAME_MAX + 1];  // the name in dir
  char temp[NAME_MAX + 1];
  std::uint8_t buffer[kBufferSize];
};

Save save = [] {
  Save s{};
  s.dir = -1;
  s.fd = -1;
  return s;
}();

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
    save.written += static_cast<std::uint64_t>(w);
  }
  return true;
}

bool open_new_file();

void flush_buffer() {
  if (save.failed || save.used == 0) {
    save.used = 0;
    return;
  }
  if (save.lazy && !open_new_file()) return;
  write_all(save.buffer, save.used);
  save.used = 0;
}

bool open_temp() {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    save.number = counter++;
    if (!save_temps::make_name(save.target, static_cast<long>(::getpid()), save.number, save_temps::Kind::Temp,
                               save.temp, sizeof save.temp)) {
      errno = ENAMETOOLONG;
      return false;
    }
    // A file that replaces another gets that one's bits next; until then it
    // is open to nobody else.
    const mode_t mode = save.replacing ? 0600 : save.new_mode;
    save.fd = ::openat(save.dir, save.temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (save.fd >= 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Renames the finished new file over the target (or beside it, never over
// an existing file, when exclusive).
bool put_in_place() {
  if (!save.exclusive) return ::renameat(save.dir, save.temp, save.dir, save.target) == 0;
#ifdef RENAME_NOREPLACE
  if (::renameat2(save.dir, save.temp, save.dir, save.target, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  if (::linkat(save.dir, save.temp, save.dir, save.target, 0) != 0) return false;
  ::unlinkat(save.dir, save.temp, 0);
  return true;
}

// A directory opened only as a place cannot be synced; its entries reach
// the disk with the next sync of the system.
void sync_directory(int dir) { ::fsync(dir); }

// pwrite of all n bytes at offset at.
bool pwrite_all(int fd, const std::uint8_t* p, std::size_t n, off_t at) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      fail(w < 0 ? errno : EIO);
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}

// A file with several names keeps them all, and another user's file its
// owner and group: its bytes are written over in place. The new file,
// complete and on the disk, is first kept beside it under its copy name, so
// that a crash at any point leaves the old file or that complete copy (which
// the next start of the editor on that file offers to restore); the copy
// goes once the original is on the disk.
void write_over_original() {
  char copy[NAME_MAX + 1];
  if (!save_temps::make_name(save.target, static_cast<long>(::getpid()), save.number, save_temps::Kind::Copy, copy,
                             sizeof copy)) {
    fail(ENAMETOOLONG);
    return;
  }
  if (::renameat(save.dir, save.temp, save.dir, copy) != 0) {
    fail(errno);
    return;
  }
  std::strcpy(save.temp, copy);  // removed should the original stay untouched
  sync_directory(save.dir);
  // Only the file the save began with: a name that has become a link to
  // another file meanwhile (whoever may write the directory could do that)
  // must not get the picture written over that file, and a pipe put there
  // must not keep the save waiting.
  const int out = ::openat(save.dir, save.target, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (out < 0) {
    fail(errno);
    return;
  }
  struct stat now;
  if (::fstat(out, &now) != 0 || now.st_dev != save.old.st_dev || now.st_ino != save.old.st_ino) {
    fail(ESTALE);
    ::close(out);
    return;
  }
  // The room first, so that a full disk stops the save before the original
  // changes (where the file system cannot reserve, the write finds out).
  const off_t size = static_cast<off_t>(save.written);
  if (size > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && (errno == ENOSPC || errno == EDQUOT)) {
    fail(errno);
    ::close(out);
    return;
  }
  for (off_t at = 0; at < size && !save.failed;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, kBufferSize));
    const ssize_t n = ::pread(save.fd, save.buffer, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : EIO);
      break;
    }
    if (pwrite_all(out, save.buffer, static_cast<std::size_t>(n), at)) at += n;
  }
  if (!save.failed && ::ftruncate(out, size) != 0) fail(errno);
  if (!save.failed && ::fsync(out) != 0) fail(errno);
  if (!save.failed && ::fstat(out, &save.saved) == 0) save.have_saved = true;
  if (::close(out) != 0) fail(errno);
  // After a failure here the original may hold part of the new bytes: the
  // copy stays, the only complete one.
  if (save.failed) {
    save.have_saved = false;
    save.temp[0] = '\0';
    return;
  }
  ::unlinkat(save.dir, copy, 0);
  save.temp[0] = '\0';
  sync_directory(save.dir);
}

bool has_control_char(const char* name) {
  for (const char* p = name; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20) return true;
  return false;
}

void close_directory() {
  if (save.own_dir && save.dir >= 0) ::close(save.dir);
  save.dir = -1;
  save.own_dir = false;
}

enum class Mode { follow_links, exclusive, regular_only };

void start_save(Mode mode) {
  if (save.open) abort();
  close_directory();
  save.open = true;
  save.failed = false;
  save.in_place = false;
  save.exclusive = mode == Mode::exclusive;
  save.replacing = false;
  save.batch = mode == Mode::regular_only;
  save.lazy = false;
  save.write_over = false;
  save.new_mode = 0666;
  save.fd = -1;
  save.error = 0;
  save.used = 0;
  save.written = 0;
  save.have_saved = false;
  save.target[0] = '\0';
  save.temp[0] = '\0';
}

// The save of save.target in save.dir, both set: what is there decides how.
bool begin_in_directory(Mode mode) {
  const bool exclusive = mode == Mode::exclusive;
  struct stat st;
  if (::fstatat(save.dir, save.target, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (exclusive) {  // anything of that name, a link or a directory too
      fail(EEXIST);
      return false;
    }
    if (S_ISLNK(st.st_mode)) {
      // Only where a followed chain ends in a link to nothing or too long.
      fail(mode == Mode::regular_only ? ELOOP : EEXIST);
      return false;
    }
    if (save.batch && !S_ISREG(st.st_mode)) {
      fail(EEXIST);
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      fail(EISDIR);
      return false;
    }
    if (S_ISCHR(st.st_mode)) {
      save.in_place = true;
      save.fd = ::openat(save.dir, save.target, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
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
    if (::faccessat(save.dir, save.target, W_OK, 0) != 0) {
      fail(errno);
      return false;
    }
    save.replacing = true;
    // A batch never writes over a file in place: its other names may be
    // anywhere.
    save.write_over = st.st_nlink > 1 && !save.batch;
  } else if (errno != ENOENT) {
    fail(errno);
    return false;
  } else if (has_control_char(save.target)) {
    // No new file gets a name with a control character (Esc or Ctrl+letter
    // typed into the name), which could not be a file name on DOS either.
    fail(EINVAL);
    return false;
  }
  if (save.replacing) save.old = st;
  // A batch's save that fits the buffer may turn out to hold the bytes the
  // file has already: then no new file is made at all.
  if (save.batch) {
    save.lazy = true;
    return true;
  }
  return open_new_file();
}

// The extended attributes of the file being replaced onto the new file.
bool copy_old_attributes() {
  int from = ::openat(save.dir, save.target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (from < 0) from = ::openat(save.dir, save.target, O_PATH | O_NOFOLLOW | O_CLOEXEC);  // one we may not read
  if (from < 0) return false;
  const bool ok = copy_extended_attributes(from, save.fd);
  const int err = errno;
  ::close(from);
  errno = err;
  return ok;
}

bool open_new_file() {
  save.lazy = false;
  if (!open_temp()) {
    fail(errno);
    save.temp[0] = '\0';  // nothing of ours to remove
    return false;
  }
  if (save.replacing) {
    const struct stat& st = save.old;
    // Keep the old file's permission bits, and its owner where we may.
    if (::fchmod(save.fd, st.st_mode & 07777) != 0) {
      fail(errno);
      return false;
    }
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      if (::fchown(save.fd, st.st_uid, st.st_gid) == 0)
        (void)::fchmod(save.fd, st.st_mode & 07777);  // chown may drop set-id bits
    }
    // Where the new file cannot have them (another user's file that we may
    // write, say), the bytes go over the old file in place instead: renamed
    // into place, a new file of ours would shut its owner out and open it to
    // our group. A batch writes only files it made.
    struct stat now;
    if (!save.batch && (::fstat(save.fd, &now) != 0 || now.st_uid != st.st_uid || now.st_gid != st.st_gid))
      save.write_over = true;
    // Its ACL and other extended attributes too: without its ACL a file
    // could be open to more people than before.
    if (!copy_old_attributes()) {
      fail(errno);
      return false;
    }
  }
  return true;
}

bool begin_path(const char* path) {
  start_save(Mode::follow_links);
  if (path[0] == '\0') {
    fail(ENOENT);
    return false;
  }
  char resolved[PATH_MAX];
  if (!resolve_links(path, resolved)) {
    fail(errno);
    return false;
  }
  if (!open_parent(resolved, &save.dir, save.target)) {
    fail(errno);
    return false;
  }
  save.own_dir = true;
  return begin_in_directory(Mode::follow_links);
}

bool begin_at(int dir, const char* name, Mode mode) {
  start_save(mode);
  if (name[0] == '\0' || std::strchr(name, '/')) {
    fail(name[0] ? EINVAL : ENOENT);
    return false;
  }
  if (std::strlen(name) > NAME_MAX) {
    fail(ENAMETOOLONG);
    return false;
  }
  std::strcpy(save.target, name);
  save.dir = dir;
  save.own_dir = false;
  return true;
}

}  // namespace

int open_directory(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool begin(const char* path) { return begin_path(path); }

bool begin_regular_at(int dir, const char* name) {
  return begin_at(dir, name, Mode::regular_only) && begin_in_directory(Mode::regular_only);
}

bool begin_new_at(int dir, const char* name, mode_t mode) {
  if (!begin_at(dir, name, Mode::exclusive)) return false;
  save.new_mode = mode;
  return begin_in_directory(Mode::exclusive);
}

namespace {

// True when the regular file name in dir (as old describes it) holds exactly
// the n bytes at data.
bool holds_already(int dir, const char* name, const struct stat& old, const std::uint8_t* data, std::size_t n) {
  if (!S_ISREG(old.st_mode) || static_cast<std::uint64_t>(old.st_size) != n) return false;
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  static std::uint8_t copy[kBufferSize + 1];
  std::size_t got = 0;
  struct stat now;
  bool same = ::fstat(fd, &now) == 0 && now.st_ino == old.st_ino && now.st_dev == old.st_dev;
  while (same && got <= n) {
    const ssize_t r = ::read(fd, copy + got, sizeof copy - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  return same && got == n && std::memcmp(copy, data, n) == 0;
}

}  // namespace

bool commit_later() {
  if (!save.open) return false;
  if (!save.batch) return commit();
  if (save.lazy && !save.failed && save.replacing &&
      holds_already(save.dir, save.target, save.old, save.buffer, save.used)) {
    // Nothing to write: a run over outputs made before costs no rename.
    save.written = save.used;
    save.used = 0;
    save.open = false;
    wait_for_settle("", save.target, save.dir);
    return true;
  }
  flush_buffer();
  if (save.lazy && !save.failed) open_new_file();  // an empty file
  if (save.fd >= 0 && ::close(save.fd) != 0) fail(errno);
  save.fd = -1;
  save.open = false;
  if (save.failed) {
    if (save.temp[0] != '\0') ::unlinkat(save.dir, save.temp, 0);
    errno = save.error;
    return false;
  }
  wait_for_settle(save.temp, save.target, save.dir);
  return true;
}

std::size_t size() { return static_cast<std::size_t>(save.written) + save.used; }

bool saved_file(struct stat* out) {
  if (!save.have_saved) return false;
  *out = save.saved;
  return true;
}

void put(std::uint8_t b) {
  if (save.used == kBufferSize) flush_buffer();
  save.buffer[save.used++] = b;
}

void put(const void* data, std::size_t n) {
  const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    if (save.used == kBufferSize) flush_buffer();
    std::size_t k = kBufferSize - save.used;
    if (k > n) k = n;
    std::memcpy(save.buffer + save.used, p, k);
    save.used += k;
    p += k;
    n -= k;
  }
}

bool commit() {
  if (!save.open) return false;
  flush_buffer();
  if (!save.failed && !save.in_place && ::fsync(save.fd) != 0) fail(errno);
  if (!save.failed && !save.in_place && !save.write_over && ::fstat(save.fd, &save.saved) == 0)
    save.have_saved = true;
  if (!save.failed && save.write_over) write_over_original();
  if (save.fd >= 0 && ::close(save.fd) != 0 && !save.write_over) fail(errno);
  save.fd = -1;
  if (save.in_place) {
    save.open = false;
    close_directory();
    return !save.failed;
  }
  if (!save.failed && !save.write_over && !put_in_place()) fail(errno);
  if (save.failed) {
    if (save.temp[0] != '\0') ::unlinkat(save.dir, save.temp, 0);
    save.open = false;
    save.have_saved = false;
    close_directory();
    errno = save.error;
    return false;
  }
  sync_directory(save.dir);
  if (!save.batch) save_temps::remove_stale_at(save.dir);
  save.open = false;
  close_directory();
  return true;
}

void abort() {
  if (!save.open) return;
  if (save.fd >= 0) ::close(save.fd);
  save.fd = -1;
  if (!save.in_place && save.temp[0] != '\0') ::unlinkat(save.dir, save.temp, 0);
  save.open = false;
  close_directory();
}

bool refuses_new_name(const char* name) { return has_control_char(name); }

}  // namespace safe_save
