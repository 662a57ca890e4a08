#include "pc/wakeup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace pc {

namespace {
volatile std::sig_atomic_t g_read_fd = -1;
volatile std::sig_atomic_t g_write_fd = -1;
}  // namespace

bool open_wakeup() {
  if (g_read_fd >= 0) return true;
  int fds[2];
  // Non-blocking both ways: a full pipe already wakes, an empty one drains.
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  g_write_fd = fds[1];
  g_read_fd = fds[0];
  return true;
}

int wakeup_fd() { return g_read_fd; }

void wake_up() {
  const int fd = g_write_fd;
  if (fd < 0) return;
  const int saved_errno = errno;
  const char c = 'w';
  const ssize_t r = ::write(fd, &c, 1);  // a full pipe already wakes
  (void)r;
  errno = saved_errno;
}

void drain_wakeup() {
  const int fd = g_read_fd;
  if (fd < 0) return;
  char buf[64];
  while (::read(fd, buf, sizeof buf) > 0) {
  }
}

}  // namespace pc
