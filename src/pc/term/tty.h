// The terminal as a device: the line settings saved at start and raw mode,
// giving the terminal back (also from a signal handler), its size, and
// writing all of a buffer. One terminal per process: standard input and
// output.
#pragma once
#include <cstddef>
#include <string>

namespace pc::term::tty {

// Checks that standard input and output are a terminal, saves its line
// settings and hooks the giving back into the signal handlers and the
// process's exit. False with error set when it cannot.
bool open(std::string& error);
// Gives the terminal back and unhooks what open hooked.
void close();

// Raw mode; the terminal counts as ours (held) from here on.
void enter_raw();
// Turns the mouse and key modes off, leaves the alternate screen, shows the
// cursor and puts the saved line settings back, if the terminal is held.
// Async-signal-safe.
void give_back();
// The first half of give_back: the modes and the screen, once, leaving the
// line settings raw (and the terminal held), so that what the terminal
// still sends can be read before they go back.
void leave_screen();
bool held();
// The kitty key flags are pushed: giving back pops them with KITTY_POP.
void set_kitty_pushed(bool pushed);
constexpr char KITTY_POP[] = "\x1b[<u";

// The size in cells and, where the terminal reports it (else 0), in pixels.
struct Size {
  int cols = 0, rows = 0;
  int xpixel = 0, ypixel = 0;
};
bool size(Size& s);
// True once after each SIGWINCH (which also wakes a wait, pc/wakeup.h).
bool take_resized();
// True once after the process, stopped (SIGTSTP, SIGTTIN, SIGTTOU) while the
// terminal was held, continued: the terminal was given back before the stop
// and must be taken again. Also wakes a wait.
bool take_continued();

// The descriptor that input comes from.
int in_fd();

// Writes all of p (retrying after EINTR, waiting while the terminal is
// full), but gives the rest up once an end is requested and the terminal
// takes no more; async-signal-safe.
void write_all(const char* p, std::size_t n);
inline void write_all(const std::string& s) { write_all(s.data(), s.size()); }

}  // namespace pc::term::tty
