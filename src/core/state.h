// Every module keeps its state in one struct and registers a reset that puts
// it back to its start value, so that a test (or a second scripted run in the
// same process) starts from a clean state.
#pragma once

namespace core {

using ResetFn = void (*)();

// Registers fn; returns true so it can initialise a static. More resets
// than the registry holds stop the program with a message.
bool register_reset(ResetFn fn);

// Calls every registered reset (order of registration is unspecified: a reset
// touches only its own module).
void reset_all_state();

}  // namespace core

#define ZEB_CONCAT2(a, b) a##b
#define ZEB_CONCAT(a, b) ZEB_CONCAT2(a, b)
// Put once in a module's .cpp: ZEB_REGISTER_RESET(reset_my_module);
#define ZEB_REGISTER_RESET(fn) \
  static const bool ZEB_CONCAT(zeb_reset_registered_, __LINE__) = ::core::register_reset(fn)
