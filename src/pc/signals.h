// The one owner of the program's signal handling.
//
// SIGTERM, SIGHUP, SIGINT and SIGQUIT end the run without losing work: while
// an end hook is set (end_request.h) the handler only requests the end, and
// the next input query (or a load, every few kilobytes) calls the hook,
// which saves what needs saving. Further ones of any of the four are held
// off until the run is over: closing a terminal sends SIGHUP twice (the
// shell passes on the one the kernel also sends), and the second must not
// cut the rescue short.
//
// Every other signal whose default action ends the process (and the four
// without an end hook) first gives the terminal back, then takes the action
// it had before the program installed its own. Signals that were ignored at
// start stay ignored (SIGINT and SIGQUIT too: a job started in the
// background), and those with a handler of someone else's keep it, but for
// the end signals (which always save the picture) and the faults and SIGABRT
// (which end the process whatever handles them). The real-time signals are
// not taken.
//
// SIGTSTP, SIGTTIN and SIGTTOU, while a stop handler is set, give the
// terminal back before the process stops and let the front end take it again
// when it continues.
#pragma once

namespace pc {

// Installs the handlers; calls nest, and the last uninstall puts back what
// the first install found.
void install_signal_handlers();
void uninstall_signal_handlers();

// The front end's way of giving the terminal back (async-signal-safe), run
// before a signal ends the process; null for none.
void set_terminal_give_back(void (*give_back)());
// While set, SIGTSTP, SIGTTIN and SIGTTOU call before_stop (the front end
// gives the terminal back), stop the process, and once it continues call
// after_continue (the front end takes the terminal again); both
// async-signal-safe. Null for both: the signals' old actions.
void set_stop_handlers(void (*before_stop)(), void (*after_continue)());
// A handler for SIGWINCH (async-signal-safe); null restores the old action.
void set_resize_handler(void (*on_resize)(int));
// An end request also wakes the front end's wait (pc/wakeup.h).

// Blocks the end signals for the rest of the run and the process's exit
// (the next install drops any that came and lets them through again):
// called when the picture is saved before the run ends on a signal.
void hold_end_signals();

// Around a child process that has the terminal (the shell): the editor
// ignores the keyboard's SIGINT and SIGQUIT meanwhile, as system() does.
void begin_child();
void end_child();
// In the child after fork, before exec: every signal as it was when the
// program started (SIGINT and SIGQUIT at their default), none blocked.
void signals_in_child();

}  // namespace pc
