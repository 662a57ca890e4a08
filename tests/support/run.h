// Test support: run the whole editor on a script in this process and look at
// what it left (screen, Canvas, files).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "pc/headless/headless.h"

namespace test {

// A fresh directory for this test's files, emptied first, that user nobody
// can reach too (a test run as root drops to nobody to meet a permission).
std::string temp_dir();

// Writes text to a file; returns the path.
std::string write_file(const std::string& path, const std::string& text);
std::vector<std::uint8_t> read_file(const std::string& path);
// The same bytes as a string.
std::string read_text(const std::string& path);

// How a run of the editor ended. A test asserts the ending it expects, so
// that a run that ends otherwise (the editor quit halfway, the script was
// refused) fails it.
enum class Ended {
  script,   // an input query found the script exhausted (exit status 0)
  quit,     // the editor quit (exit status 0)
  refused,  // nothing ran: a malformed script or command line (exit status 2)
  signal,   // a signal ended it (exit status 128 + the signal)
};
std::ostream& operator<<(std::ostream& os, Ended e);

// Runs `zeb --play` on script text (plus extra arguments) and returns how it
// ended. The editor's state stays behind for inspection.
Ended play(const std::string& script, const std::vector<std::string>& extra_args = {});

// The scripted front end on script text, opened as `--play` opens its file
// (checked whole first); null, and the test failed, if the script is refused.
std::unique_ptr<pc::HeadlessFrontEnd> script_front_end(const std::string& script);

// Calls made by play_hooked around the editor's start-up, so that a test can
// set up the picture, bind tools or call a command directly.
struct Hooks {
  std::function<void()> after_reset;  // before start-up
  std::function<void()> after_start;  // before the main loop
  // Before every pump of the scripted front end (every input query): input
  // that arrives while the editor is somewhere the script cannot tell.
  std::function<void()> at_pump;
};

// Runs start-up and the main loop on script text, with the hooks between;
// program_path is the program's own path (which decides where the help file
// is looked for). No command line, so no FILE.
Ended play_hooked(const std::string& script, const Hooks& hooks, const std::string& program_path = ZEB_BINARY);

// Like play, but with the given tools bound to the mouse buttons after
// start-up (null keeps the default). Runs the main loop directly; no FILE.
Ended play_with_tools(const std::string& script, void (*button1)(), void (*button2)() = nullptr);

// Runs the program with these arguments (argv[0] is added); returns the
// exit status, or with run_app also how the run ended.
int run(const std::vector<std::string>& args);
app::RunResult run_app(const std::vector<std::string>& args);

// The words waiting in the BIOS keyboard buffer, taken out, oldest first.
std::vector<std::uint16_t> take_key_words();

// The screen cell at (col, row) of the text memory.
std::uint8_t screen_char(int col, int row);
std::uint8_t screen_attr(int col, int row);
// Characters of a screen row from col, n cells long.
std::string screen_text(int col, int row, int n);

}  // namespace test
