// Ending the program on a signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) without
// losing work.
//
// A signal handler only calls request_end(signo): it stores the signal number
// in a flag and returns, which is async-signal-safe. The next input query
// (pc/machine.h) sees the flag and calls the end hook that the program has
// installed with set_end_hook. The hook saves what needs saving and ends the
// run by throwing, so it does not return into the editor.
//
// The signal owner (pc/signals.h) does exactly this for those four while a
// hook is set; a front end that learns of its own that the user has
// gone (the window's display lost) calls request_end too. The terminal is
// restored when the front end is destroyed after the run. A front end's
// idle() must return when the request wakes its wait (pc/wakeup.h), so that
// the query sees the flag.
#pragma once

namespace pc {

using EndHook = void (*)(int signo);

void request_end(int signo) noexcept;  // safe in a signal handler
int end_requested() noexcept;          // the signal number, 0 for none
void clear_end_request() noexcept;
void set_end_hook(EndHook hook);       // null: the request is only kept
bool end_hook_set() noexcept;          // safe in a signal handler

// Called by every input query: if an end was requested and a hook is set,
// calls the hook (once: queries made while it runs pass). The request stays
// set, so a handler that sees end_requested() already nonzero knows that a
// second signal came while the first was being handled, and may end the
// process at once.
void check_end_request();

}  // namespace pc
