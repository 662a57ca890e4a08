#include "ui/dialog.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/canvas.h"
#include "files/file_commands.h"
#include "pc/cp437.h"
#include "pc/keytable.h"
#include "pc/machine.h"
#include "platform/console.h"

// Waits for a key and takes it. In keyboard pointer mode no key reaches the
// keyboard buffer, so there the key table is watched instead: a key that goes
// down closes the box once it is up again (Tab leaves the mode as always).
static void wait_for_key() {
  std::uint8_t held[128];
  std::memcpy(held, keyboard.key_down, sizeof held);
  for (;;) {
    if (key_ready() != 0) {
      read_key();
      return;
    }
    if (!keyboard.key_pointer_mode) continue;
    pc::key_table_query();
    for (int k = 0; k < 128; ++k) {
      if (k == pc::SCAN_TAB) continue;
      if (keyboard.key_down[k] && !held[k]) {
        while (keyboard.key_down[k] && keyboard.key_pointer_mode) pc::key_table_query();
        wait_release();
        return;
      }
      held[k] = static_cast<std::uint8_t>(held[k] & keyboard.key_down[k]);
    }
  }
}

std::string line_with_name(const char* head, const char* host_name, const char* tail, int width) {
  // A character of the screen takes at least one byte of UTF-8.
  std::string name(std::strlen(host_name), '\0');
  name.resize(static_cast<std::size_t>(pc::utf8_to_screen(host_name, name.data(), static_cast<int>(name.size()))));
  const int room = width - static_cast<int>(std::strlen(head) + std::strlen(tail));
  if (static_cast<int>(name.size()) > room && room > 3) name = "..." + name.substr(name.size() - (room - 3));
  return head + name + tail;
}

void message_box(const char* text) {
  const int slot = save_area(0, 12, 79, 12);
  fill_row(ATTR_DIALOG, 12);
  const int len = static_cast<int>(std::strlen(text));
  write_text(ATTR_DIALOG, text, static_cast<std::int16_t>(40 - len / 2), 12);
  wait_for_key();
  drop_typed_keys();  // keys typed after the one that closed it were meant for it
  restore_area(slot);
}

// A question's line on row 11, once the click that asked is over (it is
// not the answer).
static void show_question(const char* line) {
  wait_release();
  pause_pointer();
  hide_cursor();
  fill_row(ATTR_DIALOG, 11);
  write_text(ATTR_DIALOG, line, 1, 11);
  resume_pointer();
}

int confirm(const char* question) {
  char line[256];
  std::snprintf(line, sizeof line, "%s [YES]/N", question);
  const int len = static_cast<int>(std::strlen(question));
  show_question(line);
  while (key_ready() == 0 && pointer.buttons == 0) mouse_call(MOUSE_TRACK);
  int yes;
  if (pointer.buttons != 0) {
    // Either button: yes only on "[YES]"; a key that came meanwhile stays waiting.
    yes = pointer.col > len + 1 && pointer.col < len + 7;
  } else {
    const int ch = std::toupper(read_key() & 0xFF);
    yes = ch == 'Y';
  }
  wait_release();
  redraw_screen();
  return yes;
}

using pc::SCAN_BACKSPACE;
using pc::SCAN_ENTER;
using pc::SCAN_ESC;

Answer ask_yes_no_cancel(const char* question) {
  char line[256];
  std::snprintf(line, sizeof line, "%s [YES]/[NO]/[CANCEL]", question);
  const int len = static_cast<int>(std::strlen(question));
  // Columns of the answers on the row, from the line's first column.
  const int yes_at = 1 + len + 1, no_at = yes_at + 6;
  show_question(line);
  Answer answer = Answer::cancel;
  for (;;) {
    while (key_ready() == 0 && pointer.buttons == 0) mouse_call(MOUSE_TRACK);
    if (pointer.buttons != 0) {
      const bool on_row = pointer.row == 11;
      if (on_row && pointer.col >= yes_at && pointer.col < yes_at + 5) answer = Answer::yes;
      else if (on_row && pointer.col >= no_at && pointer.col < no_at + 4) answer = Answer::no;
      break;
    }
    const std::uint16_t word = read_key();
    const int ch = std::toupper(word & 0xFF);
    if (ch == 'Y') answer = Answer::yes;
    else if (ch == 'N') answer = Answer::no;
    else if (ch != 'C' && (word >> 8) != SCAN_ESC) continue;  // not an answer
    break;
  }
  wait_release();
  redraw_screen();
  return answer;
}

static void draw_prompt(const char* name, int pos) {
  fill_row(ATTR_DIALOG, 11);
  write_text(ATTR_DIALOG, "Save As: ", 0, 11);
  write_text(ATTR_DIALOG, name, 9, 11);
  set_cursor(static_cast<std::int16_t>(9 + pos), 11);
}

bool prompt_file_name(char* host_name) {
  mouse_call(MOUSE_HIDE);
  // No key reaches the keyboard buffer in keyboard pointer mode; the prompt
  // needs them, so the mode is off while it runs and back on afterwards.
  const bool pointer_mode = keyboard.key_pointer_mode != 0;
  if (pointer_mode) toggle_key_pointer();
  fill_row(ATTR_DIALOG, 11);
  write_text(ATTR_DIALOG, "Save As: ", 0, 11);
  set_cursor(9, 11);

  // Typed from the first character on; keys without a character store a 0
  // byte, which ends the name there.
  char name[PROMPT_NAME_MAX + 1] = {};
  int pos = 0;
  bool left = false;
  for (;;) {
    const std::uint16_t word = read_key();
    // read_key turned a Tab into keyboard pointer mode and gave 0; switch the
    // mode straight off again so that typing goes on.
    if (keyboard.key_pointer_mode) toggle_key_pointer();
    const int scan = word >> 8;
    const char ch = static_cast<char>(word & 0xFF);
    if (scan == SCAN_ESC) {
      left = true;
      break;
    }
    if (scan == SCAN_BACKSPACE) {
      if (pos > 0) {
        --pos;
        name[pos] = ' ';
      }
    } else if (scan != SCAN_ENTER) {
      name[pos] = ch;
      ++pos;
    }
    if (pos == PROMPT_NAME_MAX + 1) pos = PROMPT_NAME_MAX;
    name[pos] = '\0';
    draw_prompt(name, pos);
    if (scan == SCAN_ENTER) break;
  }
  if (pointer_mode) toggle_key_pointer();
  // The prompt holds code page 437 characters, as the keys give them; host
  // names are UTF-8. ASCII (control bytes too) stays as typed.
  if (left) name[0] = '\0';
  const std::size_t n = pc::screen_to_utf8(name, host_name, FILE_NAME_SIZE);
  redraw_screen();
  mouse_call(MOUSE_SHOW);
  return n > 0;
}

void prompt_save_as() { save_as_typed_name(); }
