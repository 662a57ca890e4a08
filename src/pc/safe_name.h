// Names (of files, of options) as they may be shown on a terminal or written
// to a log: a name is the user's or anyone's who could make a file, and its
// control characters would otherwise reach the terminal as commands (a
// title, a cleared screen) or split a log line.
#pragma once
#include <string>
#include <string_view>

namespace pc {

// name with every control character shown as '?': bytes 00h-1Fh and 7Fh,
// the C1 controls U+0080-U+009F of UTF-8, and a byte 80h-9Fh that is not
// part of a valid UTF-8 character. Every other byte stays as it is, so that
// a UTF-8 name reads as itself.
std::string safe_name(std::string_view name);

}  // namespace pc
