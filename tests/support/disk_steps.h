// Test support: every call by which the program changes what is on the disk
// (a write, a rename, a sync...), seen as it happens. The test program is
// linked with these calls wrapped (tests/CMakeLists.txt), so a test can stop
// a save at any step without the program knowing of it: a crash there
// leaves what the disk holds at that step.
#pragma once
#include <functional>
#include <string>

namespace test::disk_steps {

// Called after each such call that succeeded, with the call's name and the
// file name it was given (empty for a call on a descriptor).
using Watcher = void (*)(const char* call, const char* name);

// Sets the watcher (null: none) for this process.
void watch(Watcher w);

// A watcher that ends the process with SIGKILL at the n-th step from now.
void kill_at_step(int n);

// In a child process: before() (the picture to save, say), then the
// picture saved as pic with the process killed at its n-th step. The
// child's status as waitpid gives it (exited 0 when the save ran to its
// end and succeeded, killed by SIGKILL when it was cut short); -1 if it
// could not be waited for.
int save_killed_at(int n, const std::string& pic, const std::function<void()>& before = {});

}  // namespace test::disk_steps
