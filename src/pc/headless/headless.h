// The scripted front end: input from a script, nothing shown; snap, font and
// picture lines write the screen, the font and what the screen shows to files.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "pc/frontend.h"
#include "pc/headless/script.h"

namespace pc {

// Thrown by an input query that finds the script exhausted: the run ends at
// once (exit status 0).
struct ScriptEnded {};

class HeadlessFrontEnd : public FrontEnd {
 public:
  // Reads the script from the open file fd (now its own) as it runs, a line
  // at a time: memory for the longest line, whatever the script's length.
  HeadlessFrontEnd(int fd, std::string path);
  ~HeadlessFrontEnd() override;
  void pump(const Machine& m) override;
  void idle(const Machine&, std::int64_t) override {}
  // A shell started from a script reads nothing and ends.
  ChildTerminal child_terminal() const override { return ChildTerminal::no_input; }
  // Kept for the script's "clipboard FILE".
  void set_clipboard_text(const char* utf8) override { clipboard_ = utf8; }

 private:
  void execute(const script::Command& c);
  // The next command to carry out; false at the script's end.
  bool next_command(script::Command& c);
  std::vector<script::Command> commands_;
  std::size_t next_ = 0;
  // Read as it runs: the file, the line being typed and where in it.
  int fd_ = -1;
  std::string path_;
  std::unique_ptr<class ScriptLines> lines_;
  std::string typing_;
  std::size_t typed_ = 0;
  int typing_line_ = 0;
  long remaining_ = 0;
  std::string clipboard_;
};

// A script is a readable regular file of at most this many bytes.
constexpr long MAX_SCRIPT_BYTES = 64L << 20;

// Opens a script file and checks every line of it (a malformed line anywhere
// refuses the script before anything runs); on failure returns null and sets
// error. The run then reads it again as it goes.
std::unique_ptr<HeadlessFrontEnd> open_script(const std::string& path, std::string& error);

}  // namespace pc
