// The wake-up that cuts a front end's wait short: an end signal that comes
// before the wait begins still ends it, and draining makes it quiet again.
#include "pc/wakeup.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

#include "pc/end_request.h"
#include "pc/signals.h"

namespace {

bool ready(int timeout_ms) {
  pollfd p{pc::wakeup_fd(), POLLIN, 0};
  return ::poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN);
}

void keep_request(int) {}

TEST(WakeUp, AnEndSignalBeforeTheWaitEndsIt) {
  ASSERT_TRUE(pc::open_wakeup());
  ASSERT_GE(pc::wakeup_fd(), 0);
  EXPECT_FALSE(ready(0));
  pc::install_signal_handlers();
  pc::set_end_hook(keep_request);
  std::raise(SIGTERM);
  EXPECT_TRUE(ready(5000));
  EXPECT_EQ(pc::end_requested(), SIGTERM);
  pc::drain_wakeup();
  EXPECT_FALSE(ready(0));
  pc::set_end_hook(nullptr);
  pc::uninstall_signal_handlers();
}

TEST(WakeUp, EachWakeUpIsSeenOnceDrained) {
  ASSERT_TRUE(pc::open_wakeup());
  const int fd = pc::wakeup_fd();
  ASSERT_TRUE(pc::open_wakeup());
  EXPECT_EQ(pc::wakeup_fd(), fd);  // one pipe a process
  for (int i = 0; i < 3; ++i) pc::wake_up();
  EXPECT_TRUE(ready(0));
  pc::drain_wakeup();
  EXPECT_FALSE(ready(0));
}

}  // namespace
