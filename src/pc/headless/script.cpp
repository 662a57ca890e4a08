/*
 * Turns script text into commands, a line at a time. The first word of a line chooses how the rest
 * is read: as a key, as numbers, as a file name or as text to type. Key names and typed characters
 * both go through parse_key, which finds the scan code and key word; a front end that reads a
 * script as it runs calls it again for each character of a typed line. Nothing here carries a
 * command out, and the first malformed line ends the parse with its number in the error.
 */
#include "pc/headless/script.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "pc/keytable.h"

namespace pc::script {

namespace {

struct Named {
  const char* name;
  std::uint8_t scan;
};

// Matched exactly, case included. F2 to F9 are counted up from SCAN_F1, which relies on those scan
// codes being consecutive.
const Named kNames[] = {
    {"Esc", SCAN_ESC},   {"Enter", SCAN_ENTER}, {"Backspace", SCAN_BACKSPACE}, {"Tab", SCAN_TAB},
    {"Space", SCAN_SPACE}, {"Up", SCAN_UP},     {"Down", SCAN_DOWN},           {"Left", SCAN_LEFT},
    {"Right", SCAN_RIGHT}, {"Home", SCAN_HOME}, {"End", SCAN_END},             {"PgUp", SCAN_PGUP},
    {"PgDn", SCAN_PGDN}, {"Ins", SCAN_INS},     {"Del", SCAN_DEL},             {"F1", SCAN_F1},
    {"F2", SCAN_F1 + 1}, {"F3", SCAN_F1 + 2},   {"F4", SCAN_F1 + 3},           {"F5", SCAN_F1 + 4},
    {"F6", SCAN_F1 + 5}, {"F7", SCAN_F1 + 6},   {"F8", SCAN_F1 + 7},           {"F9", SCAN_F1 + 8},
    {"F10", SCAN_F10},   {"Ctrl", SCAN_CTRL},   {"Alt", SCAN_ALT},             {"Shift", SCAN_LSHIFT},
};


// Reads a whole word as a decimal or 0x number of magnitude up to 1000000000; v is set only on
// success. The sign is taken off first, so "-0x10" gives -16, and "010" is 10 because the base is
// never guessed.
bool parse_number(const std::string& s, long& v) {
  if (s.empty()) return false;
  const char* p = s.c_str();
  char* end = nullptr;
  errno = 0;
  bool neg = false;
  if (*p == '-' || *p == '+') {
    neg = *p == '-';
    ++p;
  }
  if (!(*p >= '0' && *p <= '9')) return false;
  long long r;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // strtoll would itself skip blanks or take a sign here, so the first character after 0x must
    // be a digit.
    if (!std::isxdigit(static_cast<unsigned char>(p[2]))) return false;
    r = std::strtoll(p + 2, &end, 16);
  } else {
    r = std::strtoll(p, &end, 10);
  }
  if (*end != '\0' || errno == ERANGE || r > 1000000000LL) return false;
  v = static_cast<long>(neg ? -r : r);
  return true;
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

}  // namespace

// Tries the forms in turn: a raw key word, a name from the table, a keypad digit, a single
// character. A raw word needs exactly four hex digits and carries its scan code in the high byte:
// "0x1E61" gives scan 0x1E and word 0x1E61.
bool parse_key(const std::string& name, std::uint8_t& scan, std::uint16_t& word) {
  if (name.size() == 6 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    for (int i = 2; i < 6; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    word = static_cast<std::uint16_t>(std::strtoul(name.c_str() + 2, nullptr, 16));
    scan = static_cast<std::uint8_t>(word >> 8);
    return true;
  }
  for (const Named& n : kNames) {
    if (name.size() == 1) break;  // no name is one character long
    if (name == n.name) {
      scan = n.scan;
      word = key_words(scan).normal;
      return true;
    }
  }
  // Pad0-Pad9: the keypad's digit keys, as with Num Lock on.
  if (name.size() == 4 && name.compare(0, 3, "Pad") == 0 && name[3] >= '0' && name[3] <= '9') {
    scan = KEYPAD_DIGIT_SCANS[name[3] - '0'];
    word = key_words(scan).shift;
    return true;
  }
  if (name.size() == 1) {
    bool shift = false;
    if (!scan_for_ascii(name[0], scan, shift)) return false;
    const KeyWords& k = key_words(scan);
    word = shift ? k.shift : k.normal;
    return true;
  }
  return false;
}

// Blank lines and comments succeed without adding a command. With typed set, a "type" line is only
// checked and its text handed back, so a long one does not grow into a command per character; with
// typed null, each character becomes a Key command.
bool parse_line(const std::string& text, int line_no, std::vector<Command>& out, std::string& error,
                std::string* typed) {
  // Views into the line: a line of megabytes is not copied piece by piece.
  std::string_view raw = text;
  // Lines are split at LF only, so a CRLF file leaves a CR that would otherwise be typed or end up
  // in a file name.
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(line_no) + ": " + why + ": " + std::string(raw.substr(0, 200));
    return false;
  };
  std::size_t first = raw.find_first_not_of(" \t");
  if (first == std::string::npos || raw[first] == '#') return true;
  const std::string_view line = raw.substr(first);
  const std::size_t sp = line.find_first_of(" \t");
  const std::string verb(line.substr(0, sp));
  // Just one blank separates the verb from the rest; any further ones belong to the text, so
  // "type" followed by two blanks and "a" types a space, then "a".
  const std::string_view rest_view = sp == std::string::npos ? std::string_view() : line.substr(sp + 1);
  Command c{};
  c.line = line_no;
  if (verb == "type") {
    if (rest_view.empty()) return fail("nothing to type");
    for (char ch : rest_view) {
      Command k{};
      k.op = Op::Key;
      k.line = line_no;
      if (!parse_key(std::string(1, ch), k.scan, k.word)) return fail(std::string("no key types '") + ch + "'");
      if (!typed) out.push_back(k);
    }
    // Reached once every character has passed, so a refused line leaves typed as it was.
    if (typed) typed->assign(rest_view);
    return true;
  }
  const std::string rest(rest_view);
  std::vector<std::string> args = split(rest);
  if (verb == "press" || verb == "release" || verb == "key") {
    if (args.size() != 1) return fail("expected one key");
    if (!parse_key(args[0], c.scan, c.word)) return fail("unknown key '" + args[0] + "'");
    c.op = verb == "press" ? Op::Press : verb == "release" ? Op::Release : Op::Key;
  } else if (verb == "move" || verb == "to") {
    if (args.size() != 2 || !parse_number(args[0], c.a) || !parse_number(args[1], c.b))
      return fail("expected two numbers");
    c.op = verb == "move" ? Op::Move : Op::To;
  } else if (verb == "wheel") {
    if (args.size() != 1 || !parse_number(args[0], c.a) || c.a < -1000 || c.a > 1000)
      return fail("expected one number, -1000 to 1000");
    c.op = Op::Wheel;
  } else if (verb == "buttons" || verb == "poll") {
    if (args.size() != 1 || !parse_number(args[0], c.a) || c.a < 0) return fail("expected one number, 0 or more");
    c.op = verb == "buttons" ? Op::Buttons : Op::Poll;
  } else if (verb == "snap" || verb == "font" || verb == "picture" || verb == "clipboard") {
    // The name is the rest of the line without the blanks around it.
    std::size_t begin = rest.find_first_not_of(" \t");
    // Blanks inside the name stay: "snap my file" writes to "my file".
    std::size_t end = rest.find_last_not_of(" \t");
    if (end == std::string::npos) return fail("expected a file name");
    c.path = rest.substr(begin, end + 1 - begin);
    c.op = verb == "snap" ? Op::Snap : verb == "font" ? Op::Font : verb == "picture" ? Op::Picture : Op::Clipboard;
  } else {
    return fail("unknown command '" + verb + "'");
  }
  out.push_back(c);
  return true;
}

// On failure, out still holds the commands of the lines before the bad one.
bool parse(const std::string& text, std::vector<Command>& out, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int line_no = 0;
  while (std::getline(in, raw))
    if (!parse_line(raw, ++line_no, out, error, nullptr)) return false;
  return true;
}

}  // namespace pc::script
