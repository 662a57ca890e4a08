// The OSC 52 sequence with which a program asks the terminal to put text on
// the desktop's clipboard (xterm, kitty, tmux with set-clipboard on, ...).
#pragma once
#include <string>

namespace pc::term {

// ESC ] 52 ; c ; BASE64 BEL for the bytes of text.
std::string osc52_sequence(const std::string& text);

}  // namespace pc::term
