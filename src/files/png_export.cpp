#include "files/png_export.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/ice_colours.h"
#include "pc/machine.h"

int picture_rows() {
  for (int r = canvas_rows_in_use() - 1; r > 0; --r)
    for (int c = 0; c < CANVAS_COLS; ++c)
      if (cell_is_visible(c, r)) return r + 1;
  return 1;
}

namespace {

constexpr int kRowBytes = PNG_WIDTH / 2;  // two pixels a byte

// For each glyph byte, its 8 pixels as 4 bytes of two 4-bit pixels (the
// left one high), every lit pixel 0xF and every other 0: a cell's line is
// then (mask & foreground) | (~mask & background), each colour repeated in
// all 8 nibbles.
constexpr std::array<std::uint32_t, 256> make_masks() {
  std::array<std::uint32_t, 256> m{};
  for (int g = 0; g < 256; ++g) {
    std::array<std::uint8_t, 4> bytes{};
    for (int x = 0; x < 8; ++x)
      if (g & (0x80 >> x)) bytes[static_cast<std::size_t>(x / 2)] |= x % 2 ? 0x0F : 0xF0;
    m[static_cast<std::size_t>(g)] = std::bit_cast<std::uint32_t>(bytes);
  }
  return m;
}
constexpr std::array<std::uint32_t, 256> kMasks = make_masks();

// The 16 pixel lines of Canvas row r, packed.
void draw_text_row(int r, std::uint8_t (&lines)[GLYPH_HEIGHT][1 + kRowBytes]) {
  for (int c = 0; c < CANVAS_COLS; ++c) {
    const std::uint8_t* cell = canvas_cell(c, r);
    const std::uint32_t fg = (cell[1] & 0x0Fu) * 0x11111111u;
    const std::uint32_t bg = static_cast<std::uint32_t>(shown_background(cell[1])) * 0x11111111u;
    // The program's own font as built: the pointer's glyphs in the
    // adapter's copy are no part of the picture.
    const std::uint8_t* glyph = font_8x16 + cell[0] * GLYPH_HEIGHT;
    for (int y = 0; y < GLYPH_HEIGHT; ++y) {
      const std::uint32_t mask = kMasks[glyph[y]];
      const std::uint32_t px = (mask & fg) | (~mask & bg);
      std::memcpy(&lines[y][1 + c * 4], &px, 4);
    }
  }
}

constexpr std::size_t kChunkBytes = 65536;  // the largest IDAT chunk written

// A PNG file in the making, its chunks handed to the sink as they fill.
struct PngOut {
  PngSink sink;
  void* context;
  bool failed;
  z_stream z;
  std::uint8_t chunk[12 + kChunkBytes];  // length, type, data, CRC

  void put(const std::uint8_t* data, std::size_t n) {
    if (!failed && !sink(data, n, context)) failed = true;
  }

  // The chunk of this type whose n data bytes are in place after its
  // length and type.
  void put_chunk(const char* type, std::size_t n) {
    const auto be32 = [](std::uint8_t* p, std::uint32_t v) {
      p[0] = static_cast<std::uint8_t>(v >> 24);
      p[1] = static_cast<std::uint8_t>(v >> 16);
      p[2] = static_cast<std::uint8_t>(v >> 8);
      p[3] = static_cast<std::uint8_t>(v);
    };
    be32(chunk, static_cast<std::uint32_t>(n));
    std::memcpy(chunk + 4, type, 4);
    be32(chunk + 8 + n, static_cast<std::uint32_t>(crc32(0, chunk + 4, static_cast<uInt>(n + 4))));
    put(chunk, n + 12);
  }

  // Compresses n pixel bytes (all at the end, with finish), sending each
  // full chunk on.
  bool deflate_bytes(const std::uint8_t* data, std::size_t n, bool finish) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(n);
    for (;;) {
      const int r = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
      if (r == Z_STREAM_ERROR) return false;
      const bool full = z.avail_out == 0;
      if (full || (finish && r == Z_STREAM_END)) {
        put_chunk("IDAT", kChunkBytes - z.avail_out);
        z.next_out = chunk + 8;
        z.avail_out = kChunkBytes;
      }
      if (finish ? r == Z_STREAM_END : !full && z.avail_in == 0) return !failed;
    }
  }
};

bool encode(PngOut& out, int rows) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.put(kSignature, sizeof kSignature);
  // 640 x rows * 16, 4 bits a pixel, a palette; deflate, no filters, no
  // interlacing.
  const std::uint32_t height = static_cast<std::uint32_t>(rows * GLYPH_HEIGHT);
  const std::uint8_t header[13] = {0, 0, PNG_WIDTH >> 8, PNG_WIDTH & 0xFF,
                                   static_cast<std::uint8_t>(height >> 24), static_cast<std::uint8_t>(height >> 16),
                                   static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                                   4, 3, 0, 0, 0};
  std::memcpy(out.chunk + 8, header, sizeof header);
  out.put_chunk("IHDR", sizeof header);
  out.chunk[8] = 0;  // the colours are sRGB, rendered for perception
  out.put_chunk("sRGB", 1);
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = pc::text_rgb(i);
    for (int k = 0; k < 3; ++k) out.chunk[8 + i * 3 + k] = static_cast<std::uint8_t>(rgb >> (16 - 8 * k));
  }
  out.put_chunk("PLTE", 16 * 3);

  out.z.next_out = out.chunk + 8;
  out.z.avail_out = kChunkBytes;
  // Every pixel line starts with its filter type, 0 (none): a palette
  // image's indices gain nothing from filtering.
  static std::uint8_t lines[GLYPH_HEIGHT][1 + kRowBytes];
  for (int r = 0; r < rows; ++r) {
    draw_text_row(r, lines);
    if (!out.deflate_bytes(&lines[0][0], sizeof lines, false)) return false;
  }
  if (!out.deflate_bytes(nullptr, 0, true)) return false;
  out.put_chunk("IEND", 0);
  return !out.failed;
}

}  // namespace

bool write_picture_png(PngSink sink, void* context, std::string& error) {
  static PngOut out;
  out.sink = sink;
  out.context = context;
  out.failed = false;
  out.z = z_stream{};
  // Level 3 with longer matches kept for later ones: these pictures repeat
  // whole glyph lines at many distances, which the fast levels otherwise
  // miss. Against the default level this takes half the time for files at
  // most 1.5 times as large (the corpus: 1.17 times in all).
  if (deflateInit(&out.z, 3) != Z_OK || deflateTune(&out.z, 8, 16, 128, 64) != Z_OK) {
    error = "out of memory";
    return false;
  }
  const bool ok = encode(out, picture_rows());
  deflateEnd(&out.z);
  if (!ok) error = out.failed ? "the output could not be written" : "the compression failed";
  return ok;
}
