// The input script of a scripted run (zeb --play SCRIPT): one command a line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc::script {

enum class Op { Press, Release, Key, Move, To, Buttons, Wheel, Poll, Snap, Font, Picture, Clipboard };

struct Command {
  Op op;
  int line;               // 1-based line number in the script
  std::uint8_t scan = 0;  // Press, Release, Key
  std::uint16_t word = 0; // Press, Key: the key word the press produces
  long a = 0, b = 0;      // Move dx dy, To x y, Buttons b, Wheel steps, Poll n
  std::string path;       // Snap, Font, Picture, Clipboard
};

// Parses one line (line_no counts from 1) onto out; blank and comment lines
// add nothing, and so does a type line: its text goes to typed, to be typed
// key by key as it runs (a line of megabytes does not become a command a
// key). On a malformed line returns false and sets error to
// "line N: what is wrong: the line".
bool parse_line(const std::string& raw, int line_no, std::vector<Command>& out, std::string& error,
                std::string& typed);

// A key as the script names it: 0xSSCC, a name (Esc, Enter, F1, Ctrl, ...) or
// a single printable ASCII character. Returns false for anything else.
bool parse_key(const std::string& name, std::uint8_t& scan, std::uint16_t& word);

}  // namespace pc::script
