#include "files/binary_formats.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "core/canvas.h"
#include "files/ansi_writer.h"
#include "files/file_read.h"
#include "files/rescue.h"
#include "files/safe_save.h"
#include "files/sauce.h"

namespace {

enum class Format { Binary, Ascii };

bool save_to(Format format, const char* name) {
  blank_invisible();
  rewrite_as_saved();
  find_row_ends();  // of the Canvas as rewritten
  safe_save::begin(name);
  for (int r = 0; r <= ansi_writer.last_row; ++r) {
    if (format == Format::Binary) {
      safe_save::put(canvas_cell(0, r), CANVAS_ROW_BYTES);
    } else {
      for (int c = 0; c <= ansi_writer.row_end[r]; ++c) safe_save::put(canvas_cell(c, r)[0]);
      safe_save::put("\r\n", 2);
    }
  }
  bool ok = safe_save::commit();
  // The dump holds the whole picture; the text keeps no colours, so after it
  // the picture is held by no file.
  if (ok && format == Format::Binary) note_picture_stored();
  if (ok && format == Format::Ascii) forget_picture_stored();
  return ok;
}

}  // namespace

bool save_binary_to(const char* name) { return save_to(Format::Binary, name); }
bool save_ascii_to(const char* name) { return save_to(Format::Ascii, name); }

bool load_binary() { return load_binary_at(AT_FDCWD, canvas.file_name, true); }

bool load_binary_at(int dir, const char* name, bool follow_link) {
  // Opened before the Canvas is cleared, so that a file that cannot be read
  // changes nothing. Only regular files: a pipe could keep the load waiting.
  std::int64_t size = 0;
  int fd = open_regular_file_at(dir, name, follow_link, &size);
  if (fd < 0) return false;
  clear_canvas(0x0F);
  // At most the 400 rows of the Canvas; a partial last row is ignored.
  std::int64_t rows = size / CANVAS_ROW_BYTES;
  if (rows > CANVAS_ROWS) rows = CANVAS_ROWS;
  std::size_t want = static_cast<std::size_t>(rows) * CANVAS_ROW_BYTES;
  static std::uint8_t buffer[CANVAS_BYTES];
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = read_retrying(fd, buffer + got, want - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Only whole rows, should the file have shrunk meanwhile.
  std::memcpy(canvas.canvas, buffer, got / CANVAS_ROW_BYTES * CANVAS_ROW_BYTES);
  picture_sauce.present = false;  // a dump holds cells only
  note_picture_stored();
  redraw_screen();
  return true;
}
