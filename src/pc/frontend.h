// The one narrow interface between the PC stand-in and whatever shows it to
// the user: the scripted (headless) run, the SDL window, the terminal.
#pragma once
#include <cstdint>

namespace pc {

struct Machine;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Non-blocking: hand every input event that arrived since the last call to
  // the pc::event_* functions.
  virtual void pump() = 0;

  // Called by an input query that found no new input. Show the screen if it
  // changed since it was last shown (the front end diffs and paces frames
  // itself); when there is nothing to show, block until input arrives, the
  // front end's own next deadline (blink) or wake_ms (a steady-clock time in
  // milliseconds from pc::now_ms(); negative means none), whichever is first.
  // When the screen did change, return without waiting for the display (no
  // vsync wait, skip a frame rather than sleep): work that draws as it goes
  // polls between its steps and must not be slowed down by showing them.
  virtual void idle(const Machine& m, std::int64_t wake_ms) = 0;

  // Keyboard pointer mode moves the pointer a few pixels per poll while an
  // arrow key is held; such a poll calls pace instead of idle. A real front
  // end keeps those polls to a steady rate: show the screen if it changed,
  // then wait, still taking input (deliver events as pump does), until
  // until_ms (pc::now_ms() time). The script does not wait.
  virtual void pace(const Machine& m, std::int64_t until_ms) { (void)m; (void)until_ms; }

  // Work that draws as it goes (a load, the overview) asks for the screen to
  // be brought up to date now and then without waiting for anything.
  virtual void refresh(const Machine& m) { (void)m; }

  // Give the terminal back to a child process (the shell) and take it again.
  virtual void suspend() {}
  virtual void resume() {}

  // The current picture's file name, for a window title.
  virtual void set_title(const char* file_name) { (void)file_name; }

  // True while the front end offers a real terminal for a child shell.
  virtual bool has_terminal() const { return false; }
};

// The front end in use; null before one is opened (unit tests that do not
// need input run without one: queries then find nothing).
void set_front_end(FrontEnd* fe);
FrontEnd* front_end();

std::int64_t now_ms();  // steady clock

}  // namespace pc
