#include "ui/picture_info.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/canvas.h"
#include "files/ansi_writer.h"
#include "files/ice_sauce.h"
#include "files/rescue.h"
#include "files/sauce.h"
#include "pc/keytable.h"
#include "platform/console.h"

namespace {

constexpr int FIELD_COUNT = 3 + INFO_COMMENT_ROWS;
constexpr int FIELD_COL = 10;  // where the text of a field starts
constexpr int TITLE_ROW = 3, COMMENTS_ROW = 11;
constexpr int BUTTON_ROW = 21, OK_COL = 25, CANCEL_COL = 45;
constexpr std::uint8_t ATTR_LABEL = 0x0B, ATTR_FIELD = 0x1F, ATTR_FOCUS = 0x6E, ATTR_NOTE = 0x07;
constexpr std::uint8_t ATTR_BUTTON = 0x5C;

struct Field {
  char text[SAUCE_COMMENT_SIZE + 1];  // code page 437, as typed
  int size;                           // the most characters it takes
};

struct InfoDialog {
  Field fields[FIELD_COUNT];
  int focus;
  int pos;  // the cursor's place in the focused field
};

InfoDialog info;

int field_row(int i) { return i < 3 ? TITLE_ROW + i : COMMENTS_ROW + 1 + (i - 3); }

// A text field of the record without the padding behind it (spaces or
// NULs, as tools write them).
void take_text(Field& f, const std::uint8_t* from, std::size_t size) {
  std::size_t n = size;
  while (n > 0 && (from[n - 1] == ' ' || from[n - 1] == 0)) --n;
  std::memcpy(f.text, from, n);
  f.text[n] = '\0';
  f.size = static_cast<int>(size);
}

// The field padded with spaces to its size, as the record holds it.
void put_text(const Field& f, std::uint8_t* to, std::size_t size) {
  std::memset(to, ' ', size);
  std::memcpy(to, f.text, std::strlen(f.text));
}

void load_fields() {
  static const std::uint8_t blank[SAUCE_RECORD_SIZE] = {};  // as long as a record, longer than a line
  const Sauce& s = picture_sauce;
  const std::uint8_t* rec = s.present ? s.record : blank;
  take_text(info.fields[0], rec + SAUCE_TITLE_AT, SAUCE_TITLE_SIZE);
  take_text(info.fields[1], rec + SAUCE_AUTHOR_AT, SAUCE_AUTHOR_SIZE);
  take_text(info.fields[2], rec + SAUCE_GROUP_AT, SAUCE_GROUP_SIZE);
  for (int i = 0; i < INFO_COMMENT_ROWS; ++i) {
    const bool held = s.present && i < s.comment_lines;
    take_text(info.fields[3 + i], held ? s.comments + i * SAUCE_COMMENT_SIZE : blank, SAUCE_COMMENT_SIZE);
  }
  info.focus = 0;
  info.pos = static_cast<int>(std::strlen(info.fields[0].text));
}

bool any_text() {
  for (const Field& f : info.fields)
    if (f.text[0]) return true;
  return false;
}

// The date and the sizes, as the record gives them.
void draw_facts() {
  char line[96];
  const Sauce& s = picture_sauce;
  if (!s.present) {
    write_text(ATTR_NOTE, "No SAUCE record yet: one is made when a field is filled in.", 1, 8);
    return;
  }
  const std::uint8_t* d = s.record + SAUCE_DATE_AT;
  bool digits = true;
  for (std::size_t i = 0; i < SAUCE_DATE_SIZE; ++i) digits = digits && d[i] >= '0' && d[i] <= '9';
  char date[16];
  if (digits)
    std::snprintf(date, sizeof date, "%.4s-%.2s-%.2s", reinterpret_cast<const char*>(d),
                  reinterpret_cast<const char*>(d + 4), reinterpret_cast<const char*>(d + 6));
  else
    std::snprintf(date, sizeof date, "none");
  const auto le16 = [&](std::size_t at) { return s.record[at] | s.record[at + 1] << 8; };
  const unsigned long file_size = static_cast<unsigned long>(s.record[SAUCE_FILE_SIZE_AT]) |
                                  static_cast<unsigned long>(s.record[SAUCE_FILE_SIZE_AT + 1]) << 8 |
                                  static_cast<unsigned long>(s.record[SAUCE_FILE_SIZE_AT + 2]) << 16 |
                                  static_cast<unsigned long>(s.record[SAUCE_FILE_SIZE_AT + 3]) << 24;
  std::snprintf(line, sizeof line, "Date:    %s", date);
  write_text(ATTR_LABEL, line, 1, 7);
  std::snprintf(line, sizeof line, "Size:    %lu bytes, %d columns, %d lines", file_size, le16(SAUCE_TINFO1_AT),
                le16(SAUCE_TINFO2_AT));
  write_text(ATTR_LABEL, line, 1, 8);
  if (s.comment_lines > INFO_COMMENT_ROWS) {
    std::snprintf(line, sizeof line, "(%d more comment lines are kept as they are)",
                  s.comment_lines - INFO_COMMENT_ROWS);
    write_text(ATTR_NOTE, line, FIELD_COL, COMMENTS_ROW + 1 + INFO_COMMENT_ROWS);
  }
}

void draw_dialog() {
  static const char* const labels[3] = {"Title:", "Author:", "Group:"};
  clear_edit_area();
  mouse_call(MOUSE_HIDE);
  write_text(0x0C, "Picture info (SAUCE)", 1, 1);
  for (int i = 0; i < FIELD_COUNT; ++i) {
    if (i < 3) write_text(ATTR_LABEL, labels[i], 1, static_cast<std::int16_t>(field_row(i)));
    const Field& f = info.fields[i];
    char shown[SAUCE_COMMENT_SIZE + 1];
    std::snprintf(shown, sizeof shown, "%-*s", f.size, f.text);
    write_text(i == info.focus ? ATTR_FOCUS : ATTR_FIELD, shown, FIELD_COL, static_cast<std::int16_t>(field_row(i)));
  }
  write_text(ATTR_LABEL, "Comments:", 1, COMMENTS_ROW);
  draw_facts();
  write_text(ATTR_BUTTON, "[   OK   ]", OK_COL, BUTTON_ROW);
  write_text(ATTR_BUTTON, "[ Cancel ]", CANCEL_COL, BUTTON_ROW);
  write_text(ATTR_NOTE, "Up, Down: field  Enter: OK  Esc: Cancel", 20, EDIT_ROWS);  // the last row
  mouse_call(MOUSE_SHOW);
  set_cursor(static_cast<std::int16_t>(FIELD_COL + info.pos), static_cast<std::int16_t>(field_row(info.focus)));
}

void focus(int i) {
  info.focus = (i + FIELD_COUNT) % FIELD_COUNT;
  info.pos = static_cast<int>(std::strlen(info.fields[info.focus].text));
}

// One key in the focused field; false when it ends the dialog (ok says how).
bool edit_key(std::uint16_t word, bool& ok) {
  Field& f = info.fields[info.focus];
  const int len = static_cast<int>(std::strlen(f.text));
  const std::uint8_t scan = static_cast<std::uint8_t>(word >> 8);
  const std::uint8_t ch = static_cast<std::uint8_t>(word & 0xFF);
  if (word == 0) {  // Tab, which read_key gave to keyboard pointer mode
    if (keyboard.key_pointer_mode) toggle_key_pointer();
    focus(info.focus + 1);
  } else if (scan == pc::SCAN_ESC) {
    ok = false;
    return false;
  } else if (scan == pc::SCAN_ENTER) {
    ok = true;
    return false;
  } else if (scan == pc::SCAN_UP) {
    focus(info.focus - 1);
  } else if (scan == pc::SCAN_DOWN) {
    focus(info.focus + 1);
  } else if (scan == pc::SCAN_LEFT) {
    if (info.pos > 0) --info.pos;
  } else if (scan == pc::SCAN_RIGHT) {
    if (info.pos < len) ++info.pos;
  } else if (scan == pc::SCAN_HOME) {
    info.pos = 0;
  } else if (scan == pc::SCAN_END) {
    info.pos = len;
  } else if (scan == pc::SCAN_BACKSPACE) {
    if (info.pos > 0) {
      std::memmove(f.text + info.pos - 1, f.text + info.pos, static_cast<std::size_t>(len - info.pos + 1));
      --info.pos;
    }
  } else if (scan == pc::SCAN_DEL) {
    if (info.pos < len)
      std::memmove(f.text + info.pos, f.text + info.pos + 1, static_cast<std::size_t>(len - info.pos));
  } else if (ch >= 0x20 && ch != 0x7F && len < f.size) {
    std::memmove(f.text + info.pos + 1, f.text + info.pos, static_cast<std::size_t>(len - info.pos + 1));
    f.text[info.pos++] = static_cast<char>(ch);
  }
  return true;
}

// A press: on a field focuses it, on a button ends the dialog.
bool press_at(int col, int row, bool& ok) {
  if (row == BUTTON_ROW && col >= OK_COL && col < OK_COL + 10) {
    ok = true;
    return false;
  }
  if (row == BUTTON_ROW && col >= CANCEL_COL && col < CANCEL_COL + 10) {
    ok = false;
    return false;
  }
  for (int i = 0; i < FIELD_COUNT; ++i)
    if (row == field_row(i) && col >= FIELD_COL && col < FIELD_COL + info.fields[i].size) {
      info.focus = i;
      const int len = static_cast<int>(std::strlen(info.fields[i].text));
      info.pos = col - FIELD_COL < len ? col - FIELD_COL : len;
    }
  return true;
}

// Today as the record's CCYYMMDD.
void stamp_today(std::uint8_t* to) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", (tm.tm_year + 1900) % 10000, (tm.tm_mon + 1) % 100,
                tm.tm_mday % 100);
  std::memcpy(to, date, SAUCE_DATE_SIZE);
}

// Writes the fields into the record; a picture without one gets one when a
// field holds text. True when the record changed.
bool store_fields() {
  Sauce& s = picture_sauce;
  if (!s.present && !any_text()) return false;
  static Sauce before;
  std::memcpy(&before, &s, sizeof s);
  if (!s.present) {
    find_row_ends();
    make_picture_sauce(ansi_writer.last_row + 1);
    stamp_today(s.record + SAUCE_DATE_AT);
  }
  put_text(info.fields[0], s.record + SAUCE_TITLE_AT, SAUCE_TITLE_SIZE);
  put_text(info.fields[1], s.record + SAUCE_AUTHOR_AT, SAUCE_AUTHOR_SIZE);
  put_text(info.fields[2], s.record + SAUCE_GROUP_AT, SAUCE_GROUP_SIZE);
  // The lines shown end at the last one with text; lines beyond them stay.
  int lines = s.comment_lines > INFO_COMMENT_ROWS ? s.comment_lines : 0;
  for (int i = INFO_COMMENT_ROWS - 1; i >= 0 && lines == 0; --i)
    if (info.fields[3 + i].text[0]) lines = i + 1;
  for (int i = 0; i < INFO_COMMENT_ROWS && i < lines; ++i)
    put_text(info.fields[3 + i], s.comments + i * SAUCE_COMMENT_SIZE, SAUCE_COMMENT_SIZE);
  s.comment_lines = lines;
  return s.present != before.present || s.comment_lines != before.comment_lines ||
         std::memcmp(s.record, before.record, SAUCE_RECORD_SIZE) != 0 ||
         std::memcmp(s.comments, before.comments, static_cast<std::size_t>(lines) * SAUCE_COMMENT_SIZE) != 0;
}

}  // namespace

void picture_info_command() {
  wait_release();
  load_fields();
  // Typing needs the keys; keyboard pointer mode is back on afterwards.
  const bool pointer_mode = keyboard.key_pointer_mode != 0;
  if (pointer_mode) toggle_key_pointer();
  bool ok = false;
  for (bool going = true; going;) {
    draw_dialog();
    while (pointer.buttons == 0 && key_ready() == 0) mouse_call(MOUSE_TRACK);
    if (pointer.buttons != 0) {
      going = press_at(pointer.col, pointer.row, ok);
      wait_release();
    } else {
      going = edit_key(read_key(), ok);
    }
  }
  if (pointer_mode && !keyboard.key_pointer_mode) toggle_key_pointer();
  // The record is part of what a save writes: a change is a change to keep.
  if (ok && store_fields()) forget_picture_stored();
  redraw_screen();
}
