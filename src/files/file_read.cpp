/*
 * Opens regular files only, checking the descriptor rather than the name, so that the verdict and
 * the shared g_last_opened belong to the very file being read; that record lasts until the next
 * successful open.
 */
#include "files/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
struct stat g_last_opened;
}

int open_regular_file(const char* path, std::int64_t* size) { return open_regular_file_at(AT_FDCWD, path, true, size); }

int open_regular_file_at(int dir, const char* name, bool follow_link, std::int64_t* size) {
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow_link ? 0 : O_NOFOLLOW);
  int fd = ::openat(dir, name, flags);
  if (fd < 0) return -1;
  struct stat info;
  const bool looked = ::fstat(fd, &info) == 0;
  if (!looked || !S_ISREG(info.st_mode)) {
    // info says nothing when fstat failed: its errno is the reason then.
    const int err = !looked ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = err;
    return -1;
  }
  g_last_opened = info;
  if (size) *size = info.st_size;
  return fd;
}

const struct stat& last_file_opened() { return g_last_opened; }

ssize_t read_retrying(int fd, void* buf, std::size_t n) {
  for (;;) {
    ssize_t got = ::read(fd, buf, n);
    // Zero, the end of the file, is returned like any count.
    if (got >= 0 || errno != EINTR) return got;
  }
}
