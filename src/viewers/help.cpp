#include "viewers/help.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/canvas.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "files/file_read.h"
#include "pc/keytable.h"
#include "platform/console.h"
#include "ui/dialog.h"

#ifndef ZEB_DATA_DIR
#define ZEB_DATA_DIR "/usr/local/share/zeb"
#endif

HelpState help;

// The open help file while the viewer runs.
static std::FILE* help_file = nullptr;

static void reset_help() {
  if (help_file) std::fclose(help_file);
  help_file = nullptr;
  std::memset(&help, 0, sizeof help);
  std::snprintf(help.share_dir, sizeof help.share_dir, "%s", ZEB_DATA_DIR);
}
ZEB_REGISTER_RESET(reset_help);

static const char kHelpFile[] = "zeb4doc.bin";

// Opens path when it names a regular file. Opened without waiting, so that
// a pipe of that name cannot keep the viewer from starting.
static std::FILE* open_regular(const std::string& path) {
  int fd = open_regular_file(path.c_str(), nullptr);
  if (fd < 0) return nullptr;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

// Beside the program first, then an installation's share directory relative
// to the program (bin/../share/zeb), then the configured share directory.
static std::FILE* open_help_file() {
  std::string dir = editor.program_dir;
  const std::string candidates[] = {
      dir + "/" + kHelpFile,
      dir + "/../share/zeb/" + kHelpFile,
      std::string(help.share_dir) + "/" + kHelpFile,
  };
  for (const std::string& path : candidates)
    if (std::FILE* f = open_regular(path)) return f;
  return nullptr;
}

void draw_help_page() {
  if (help_file) (void)std::fread(help.help_page, 1, HELP_PAGE_BYTES, help_file);
  for (int r = 1; r <= EDIT_ROWS; ++r)
    for (int c = 0; c <= EDIT_LAST_COL; ++c) {
      const std::uint8_t* cell = &help.help_page[(r - 1) * HELP_LINE_BYTES + c * 2];
      put_cell(cell[0], cell[1], static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
    }
}

// The keys that scroll the text, and the one that ends the viewer as a
// click does.
using pc::SCAN_DOWN;
using pc::SCAN_ESC;
using pc::SCAN_PGDN;
using pc::SCAN_PGUP;
using pc::SCAN_UP;

// A file scrolls only when it has more than this many lines.
constexpr int SCROLLS_ABOVE = 30;

// Shows file lines from top on, with the scroll bar and its thumb.
static void show_help_at(std::int64_t top, std::int64_t lines) {
  mouse_call(MOUSE_HIDE);
  std::fseek(help_file, static_cast<long>(top * HELP_LINE_BYTES), SEEK_SET);
  draw_help_page();
  for (int r = 1; r <= EDIT_ROWS; ++r)
    put_cell(0x20, ATTR_SCROLL_BAR, SCROLL_BAR_COL, static_cast<std::int16_t>(r));
  // Only files of more than SCROLLS_ABOVE lines ever scroll, so the divisor
  // is positive.
  std::int64_t k = lines > SCROLLS_ABOVE ? (top * SCROLL_THUMB_LAST) / (lines - SCROLLS_ABOVE) : 0;
  if (k > SCROLL_THUMB_LAST) k = SCROLL_THUMB_LAST;
  put_cell(0xDB, ATTR_SCROLL_BAR, SCROLL_BAR_COL, static_cast<std::int16_t>(k + 1));
  mouse_call(MOUSE_SHOW);
}

void help_command() {
  help_file = open_help_file();
  if (!help_file) {
    message_box(" Error, ZEB4DOC.BIN not found!!! ");
    return;
  }
  std::fseek(help_file, 0, SEEK_END);
  long length = std::ftell(help_file);
  std::fseek(help_file, 0, SEEK_SET);
  if (length < 0) length = 0;
  const std::int64_t lines = length / HELP_LINE_BYTES;

  hide_cursor();
  std::int64_t top = 0;
  mouse_call(MOUSE_HIDE);
  draw_help_page();
  mouse_call(MOUSE_SHOW);
  mouse_wheel();  // turns from before the viewer opened are not for it

  // The pointer's height chooses the part shown whenever it moves; the
  // wheel and the keys scroll from wherever the text stands. Every key is
  // the viewer's: none reaches the picture afterwards.
  bool first = true;
  int last_y = 0;
  bool ended = false;
  while (pointer.buttons == 0 && !ended) {
    mouse_call(MOUSE_TRACK);
    mouse_call(MOUSE_POLL);
    std::int64_t t = top;
    if (first || pointer.y != last_y) {
      t = ((lines - SCROLLS_ABOVE) * (pointer.y - 16)) / (SCROLL_THUMB_LAST * 16);
      first = false;
      last_y = pointer.y;
    }
    if (lines > SCROLLS_ABOVE) {
      t += static_cast<std::int64_t>(mouse_wheel()) * WHEEL_ROWS;
      if (key_ready()) {
        switch (read_key() >> 8) {
          case SCAN_PGUP: t -= PAGE_ROWS; break;
          case SCAN_PGDN: t += PAGE_ROWS; break;
          case SCAN_UP: t -= 1; break;
          case SCAN_DOWN: t += 1; break;
          case SCAN_ESC: ended = true; break;
          default: break;
        }
      }
    } else {
      mouse_wheel();
      if (key_ready() && (read_key() >> 8) == SCAN_ESC) ended = true;
    }
    if (t > lines - EDIT_ROWS) t = lines - EDIT_ROWS;
    if (t < 0) t = 0;
    if (t == top) continue;
    top = t;
    show_help_at(top, lines);
  }

  std::fclose(help_file);
  help_file = nullptr;
  wait_release();
  drop_typed_keys();
  mouse_wheel();
  redraw_screen();
}
