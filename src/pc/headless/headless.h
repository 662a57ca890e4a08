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
  explicit HeadlessFrontEnd(std::vector<script::Command> commands);
  void pump(const Machine& m) override;
  void idle(const Machine&, std::int64_t) override {}
  // A shell started from a script reads nothing and ends.
  ChildTerminal child_terminal() const override { return ChildTerminal::no_input; }
  // Kept for the script's "clipboard FILE".
  void set_clipboard_text(const char* utf8) override { clipboard_ = utf8; }

 private:
  void execute(const script::Command& c);
  std::vector<script::Command> commands_;
  std::size_t next_ = 0;
  long remaining_ = 0;
  std::string clipboard_;
};

// A script is a readable regular file of at most this many bytes.
constexpr long MAX_SCRIPT_BYTES = 64L << 20;

// The text of a script file; on failure (not a readable regular file of at
// most MAX_SCRIPT_BYTES) returns false and sets error to a line naming it.
bool read_script_file(const std::string& path, std::string& text, std::string& error);

// Reads and parses a script file; on failure returns null and sets error.
std::unique_ptr<HeadlessFrontEnd> open_script(const std::string& path, std::string& error);

}  // namespace pc
