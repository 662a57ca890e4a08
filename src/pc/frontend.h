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
  // the machine (the script: to the pc::event_* functions; a front end that
  // shows the screen to a person: through the input queue, pc/input_queue.h,
  // as pc::ScreenFrontEnd does).
  virtual void pump(const Machine& m) = 0;

  // Called by an input query when the program waits: a run of queries
  // (QUIET_QUERIES_BEFORE_IDLE, pc/machine.h) found no new input and the
  // screen has not changed since the last idle or refresh. Show the screen if
  // it changed since it was last shown, then block until input arrives, the
  // next blink change (pc/display.h) or wake_ms (a time of pc::now_ms(),
  // pc/clock.h; negative means none), whichever is
  // first. pc::ScreenFrontEnd does this for the window and the terminal.
  virtual void idle(const Machine& m, std::int64_t wake_ms) = 0;

  // Keyboard pointer mode moves the pointer a few pixels per poll while an
  // arrow key is held; such a poll calls pace instead of idle. A real front
  // end keeps those polls to a steady rate: show the screen if it changed,
  // then wait, still taking input (deliver events as pump does), until
  // until_ms (pc::now_ms() time). The script does not wait.
  virtual void pace(const Machine& m, std::int64_t until_ms) { (void)m; (void)until_ms; }

  // Called instead of idle when the screen changed while the program kept
  // polling (work that draws as it goes: the overview row by row, a load);
  // such work may also call it itself. Bring the screen up to date if a frame
  // is due, else skip; never wait (no vsync wait, no sleep): the program is
  // busy and must not be slowed down by showing its steps.
  virtual void refresh(const Machine& m) { (void)m; }
  // Whether refresh would bring the screen up to date now, for work that
  // must first catch the screen up (a load that defers its drawing); it
  // counts as the busy work's first refresh.
  virtual bool refresh_due() { return false; }

  // Give the terminal back to a child process (the shell) and take it again.
  virtual void suspend(const Machine& m) { (void)m; }
  virtual void resume(const Machine& m) { (void)m; }

  // The current picture's file name, for a window title.
  virtual void set_title(const char* file_name) { (void)file_name; }

  // Text (UTF-8, lines ended by "\n") that Copy or Cut put on the desktop's
  // clipboard, where the front end has one: the window's, or the one a
  // terminal sets on an OSC 52 sequence. The script keeps the last text.
  virtual void set_clipboard_text(const char* utf8) { (void)utf8; }

  // Where a child process (the shell) can run. By default, on the terminal
  // the program was started from while it holds it in the foreground (in
  // the background the shell would be stopped at its first read and the
  // editor wait for ever).
  enum class ChildTerminal {
    none,      // nowhere: no shell
    terminal,  // a real terminal, handed over by suspend and taken back by resume
    no_input   // no terminal, but input that ends at once (a scripted run)
  };
  virtual ChildTerminal child_terminal() const;
};

// The front end in use; null before one is opened (unit tests that do not
// need input run without one: queries then find nothing).
void set_front_end(FrontEnd* fe);
FrontEnd* front_end();

}  // namespace pc
