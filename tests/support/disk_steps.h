// Test support: every call by which the program changes what is on the disk
// (a write, a rename, a sync...), seen as it happens. The test program is
// linked with these calls wrapped (tests/CMakeLists.txt), so a test can stop
// a save at any step without the program knowing of it: a crash there
// leaves what the disk holds at that step.
#pragma once

namespace test::disk_steps {

// Called after each such call that succeeded, with the call's name and the
// file name it was given (empty for a call on a descriptor).
using Watcher = void (*)(const char* call, const char* name);

// Sets the watcher (null: none) for this process.
void watch(Watcher w);

// A watcher that ends the process with SIGKILL at the n-th step from now.
void kill_at_step(int n);

}  // namespace test::disk_steps
