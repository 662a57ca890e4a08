// A file into the ANSI reader: its SAUCE record apart, in code page 437 or
// as UTF-8, in chunks up to the load's bound.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/file_read.h"
#include "files/ice_sauce.h"
#include "files/load_guard.h"
#include "files/rescue.h"
#include "files/sauce.h"
#include "files/utf8_picture.h"
#include "platform/mouse.h"

namespace {

constexpr std::size_t kChunk = 65536;
constexpr std::uint8_t kSub = 0x1A;

std::uint8_t read_buffer[kChunk];
std::uint8_t tail_buffer[SAUCE_MAX_TAIL];

// Takes the SAUCE record and comments at the end of the file into
// picture_sauce; returns the bytes of picture data before them.
std::int64_t take_sauce(int fd, std::int64_t size) {
  const std::int64_t tail = std::min<std::int64_t>(size, static_cast<std::int64_t>(SAUCE_MAX_TAIL));
  std::size_t got = 0;
  while (got < static_cast<std::size_t>(tail)) {
    ssize_t n = ::pread(fd, tail_buffer + got, static_cast<std::size_t>(tail) - got,
                        static_cast<off_t>(size - tail + static_cast<std::int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < static_cast<std::size_t>(tail)) {  // the file shrank meanwhile
    picture_sauce.present = false;
    return size;
  }
  return size - tail + static_cast<std::int64_t>(sauce_split(tail_buffer, got, picture_sauce));
}

// The characters of a UTF-8 picture's n bytes at text, into the reader;
// true when a SUB ended the picture.
bool feed_utf8(Utf8Decoder& utf8, bool& first_character, const std::uint8_t* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = text[i];
    if (b == kSub) return true;
    const std::int32_t u = utf8_step(utf8, b);
    if (u == UTF8_MORE) continue;
    const bool bom = first_character && u == 0xFEFF;  // a byte order mark, no character
    first_character = false;
    if (u == UTF8_INVALID)  // the file changed since it was looked at
      feed_character('?');
    else if (u < 0x80)
      feed_byte(static_cast<std::uint8_t>(u));
    else if (!bom)
      feed_character(cp437_code_of(static_cast<char32_t>(u)));
  }
  return false;
}

}  // namespace

bool read_ansi() { return read_ansi_at(AT_FDCWD, canvas.file_name, true); }

bool read_ansi_at(int dir, const char* name, bool follow_link) {
  // Only regular files: a directory cannot be read, and a pipe or device
  // could keep the load waiting for ever.
  std::int64_t remaining = 0;
  int fd = open_regular_file_at(dir, name, follow_link, &remaining);
  if (fd < 0) return false;
  AnsiReaderState& st = ansi_reader;
  remaining = take_sauce(fd, remaining);
  st.read_as_utf8 = picture_is_utf8(fd, remaining, picture_sauce);
  set_ice_colours(sauce_ice(picture_sauce));  // the record is known before the picture

  begin_guarded_load();
  begin_picture();
  Utf8Decoder utf8{};
  bool first_character = true;
  bool ended = false;
  std::int64_t read_so_far = 0;
  while (!ended && remaining > 0 && !load_interrupted()) {
    if (read_so_far >= LOAD_BOUND_BYTES) {
      st.stopped_at_bound = true;
      break;
    }
    std::size_t want = remaining < static_cast<std::int64_t>(kChunk) ? static_cast<std::size_t>(remaining) : kChunk;
    ssize_t n = read_retrying(fd, read_buffer, want);
    if (n <= 0) break;
    remaining -= n;
    read_so_far += n;
    const std::size_t got = static_cast<std::size_t>(n);
    ended = st.read_as_utf8 ? feed_utf8(utf8, first_character, read_buffer, got) : feed_cp437(read_buffer, got);
    refresh_now_and_then();
  }
  ::close(fd);
  end_picture();
  set_ice_colours(loaded_file_wants_ice());
  blank_invisible();
  note_picture_stored();
  mouse_call(MOUSE_SHOW);
  redraw_screen();
  end_guarded_load();
  return true;
}
