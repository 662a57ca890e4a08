// The one way to cut a front end's wait short: a pipe that a signal handler
// writes a byte into (an end request, a resize) and whose read end every
// front end's wait includes, so that a signal that comes just before the
// wait begins still ends it.
#pragma once

namespace pc {

// Makes the pipe, once per process; false when it cannot (waits then end
// only by a signal's EINTR).
bool open_wakeup();
// The end to wait on; -1 when there is none.
int wakeup_fd();
// Async-signal-safe.
void wake_up();
// Empties the pipe after a wait that it ended.
void drain_wakeup();

}  // namespace pc
