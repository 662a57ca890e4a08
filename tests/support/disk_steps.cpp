/*
 * Stands between the program and the calls that change the disk, so that each successful one can
 * be seen as a step. The linker's wrap option sends a call such as write to __wrap_write, which
 * runs __real_write and passes the result through seen to the current watcher. The watcher and the
 * step count are globals of the process, so a save to be cut short runs in a forked child and
 * leaves the test's own untouched.
 */
#include "support/disk_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdarg>

#include "core/canvas.h"
#include "files/ansi_writer.h"

extern "C" {
// Under the linker's wrap option these names lead to the original functions, so each declaration
// must match the real one.
ssize_t __real_write(int fd, const void* buf, size_t n);
ssize_t __real_pwrite(int fd, const void* buf, size_t n, off_t at);
int __real_ftruncate(int fd, off_t size);
int __real_fallocate(int fd, int mode, off_t at, off_t len);
int __real_fsync(int fd);
int __real_syncfs(int fd);
int __real_fchmod(int fd, mode_t mode);
int __real_fchown(int fd, uid_t uid, gid_t gid);
int __real_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
int __real_openat(int dir, const char* path, int flags, ...);
int __real_renameat(int from_dir, const char* from, int to_dir, const char* to);
int __real_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
int __real_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags);
int __real_unlinkat(int dir, const char* path, int flags);
}

namespace test::disk_steps {
namespace {

// Null lets the calls through unreported.
volatile Watcher g_watcher = nullptr;
int g_steps_left = 0;

// Returns the result unchanged; a negative one is a failed call and no step. R is int or ssize_t,
// as the call has it.
template <typename R>
R seen(R result, const char* call, const char* name) {
  if (result >= 0 && g_watcher) {
    // The watcher may make calls that set errno, and the program must find it as its own call left
    // it.
    const int saved = errno;
    g_watcher(call, name ? name : "");
    errno = saved;
  }
  return result;
}

// Runs after the call has taken effect: with n = 3 the third step is done and then the process
// dies. SIGKILL cannot be caught, so no cleanup follows. An n of 0 goes straight to -1 and does
// not kill.
void count_down(const char*, const char*) {
  if (--g_steps_left == 0) ::raise(SIGKILL);
}

}  // namespace

void watch(Watcher w) { g_watcher = w; }

void kill_at_step(int n) {
  g_steps_left = n;
  g_watcher = count_down;
}

int save_killed_at(int n, const std::string& pic, const std::function<void()>& before) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Runs before the count is set, so its own writes do not use up steps.
    if (before) before();
    kill_at_step(n);
    set_file_name(pic.c_str());
    ::_exit(write_ansi() ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child ? status : -1;
}

}  // namespace test::disk_steps

using test::disk_steps::seen;

extern "C" {

// Counts writes to any descriptor, not just the picture's, and a partial write is a step too.
ssize_t __wrap_write(int fd, const void* buf, size_t n) { return seen(__real_write(fd, buf, n), "write", nullptr); }
ssize_t __wrap_pwrite(int fd, const void* buf, size_t n, off_t at) {
  return seen(__real_pwrite(fd, buf, n, at), "pwrite", nullptr);
}
int __wrap_ftruncate(int fd, off_t size) { return seen(__real_ftruncate(fd, size), "ftruncate", nullptr); }
int __wrap_fallocate(int fd, int mode, off_t at, off_t len) {
  return seen(__real_fallocate(fd, mode, at, len), "fallocate", nullptr);
}
int __wrap_fsync(int fd) { return seen(__real_fsync(fd), "fsync", nullptr); }
int __wrap_syncfs(int fd) { return seen(__real_syncfs(fd), "syncfs", nullptr); }
int __wrap_fchmod(int fd, mode_t mode) { return seen(__real_fchmod(fd, mode), "fchmod", nullptr); }
int __wrap_fchown(int fd, uid_t uid, gid_t gid) { return seen(__real_fchown(fd, uid, gid), "fchown", nullptr); }
int __wrap_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  return seen(__real_fsetxattr(fd, name, value, size, flags), "fsetxattr", nullptr);
}
int __wrap_openat(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  // The mode argument is there only when a file may be created; reading it otherwise is undefined.
  // O_TMPFILE also holds the O_DIRECTORY bit, so testing against it would match a plain open of a
  // directory; __O_TMPFILE is the bit alone.
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  const int fd = __real_openat(dir, path, flags, mode);
  // Only an open that may change a file is a step.
  if (flags & (O_CREAT | O_TRUNC | O_WRONLY | O_RDWR)) return seen(fd, "openat", path);
  return fd;
}
// Reports the new name, as renameat2 and linkat do, so a watcher can tell when the target file
// appears.
int __wrap_renameat(int from_dir, const char* from, int to_dir, const char* to) {
  return seen(__real_renameat(from_dir, from, to_dir, to), "renameat", to);
}
int __wrap_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  return seen(__real_renameat2(from_dir, from, to_dir, to, flags), "renameat2", to);
}
int __wrap_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  return seen(__real_linkat(from_dir, from, to_dir, to, flags), "linkat", to);
}
int __wrap_unlinkat(int dir, const char* path, int flags) {
  return seen(__real_unlinkat(dir, path, flags), "unlinkat", path);
}

}  // extern "C"
