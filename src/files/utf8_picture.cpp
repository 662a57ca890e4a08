#include "files/utf8_picture.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/ansi_writer.h"
#include "files/load_guard.h"
#include "pc/cp437.h"

namespace {

constexpr std::size_t kChunk = 65536;
constexpr std::uint8_t kSub = 0x1A;
// How the writer begins every file (with iCE colours switched off first
// where the record would turn them on).
constexpr char kOwnStart[] = "\x1b[0;1m";
constexpr char kOwnStartIceOff[] = "\x1b[?33l\x1b[0;1m";

std::uint8_t scan_buffer[kChunk];

bool font_named(const Sauce& s) {
  if (!s.present) return false;
  for (std::size_t i = 0; i < SAUCE_FONT_NAME_SIZE; ++i) {
    const std::uint8_t c = s.record[SAUCE_FONT_NAME_AT + i];
    if (c != 0 && c != ' ') return true;
  }
  return false;
}

bool starts_with(const std::uint8_t* data, std::size_t n, const char* text) {
  const std::size_t len = std::strlen(text);
  return n >= len && std::memcmp(data, text, len) == 0;
}

}  // namespace

std::int32_t utf8_step(Utf8Decoder& d, std::uint8_t b) {
  if (d.need == 0) {
    if (b < 0x80) return b;
    d.low = 0x80;
    d.high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      d.need = 1;
      d.code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      d.need = 2;
      d.code = b & 0x0F;
      if (b == 0xE0) d.low = 0xA0;   // no overlong form
      if (b == 0xED) d.high = 0x9F;  // no surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
      d.need = 3;
      d.code = b & 0x07;
      if (b == 0xF0) d.low = 0x90;
      if (b == 0xF4) d.high = 0x8F;  // nothing above U+10FFFF
    } else {
      return UTF8_INVALID;
    }
    return UTF8_MORE;
  }
  if (b < d.low || b > d.high) {
    d.need = 0;
    return UTF8_INVALID;
  }
  d.code = (d.code << 6) | (b & 0x3F);
  d.low = 0x80;
  d.high = 0xBF;
  return --d.need == 0 ? static_cast<std::int32_t>(d.code) : UTF8_MORE;
}

bool picture_is_utf8(int fd, std::int64_t size, const Sauce& sauce) {
  if (font_named(sauce)) return false;  // a font of the PC's, so its code page
  Utf8Decoder d{};
  bool wide = false, own_start = false;
  // A first small piece: most pictures in code page 437 show it early.
  std::size_t piece = 4096;
  // No further than a load reads, and no longer than the program may take
  // to end.
  for (std::int64_t at = 0; at < size && at < LOAD_BOUND_BYTES && !load_interrupted(); piece = kChunk) {
    const std::size_t want = size - at < static_cast<std::int64_t>(piece) ? static_cast<std::size_t>(size - at) : piece;
    const ssize_t n = ::pread(fd, scan_buffer, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (at == 0)
      own_start = starts_with(scan_buffer, static_cast<std::size_t>(n), kOwnStart) ||
                  starts_with(scan_buffer, static_cast<std::size_t>(n), kOwnStartIceOff);
    at += n;
    for (ssize_t i = 0; i < n; ++i) {
      const std::uint8_t b = scan_buffer[i];
      if (b < 0x80 && d.need == 0) {
        if (b == kSub) return wide && d.need == 0 && !own_start;
        continue;
      }
      const std::int32_t r = utf8_step(d, b);
      if (r == UTF8_INVALID) return false;
      if (r >= 0x80) wide = true;
    }
  }
  return wide && d.need == 0;
}

std::uint8_t cp437_code_of(char32_t u) {
  std::uint8_t code = '?';
  // The exact inverse of the table the codes are drawn with: no look-alikes.
  if (pc::unicode_to_cp437(u, code) && pc::cp437_to_unicode(code) == u && ansi_can_hold(code)) return code;
  return '?';
}
