/*
 * Turns a palette-indexed picture into sixel output by calling libsixel through function pointers
 * looked up at run time. The first available() call opens the library and resolves the calls, all
 * or nothing; later ones just report that result. encode() goes through available() itself,
 * enlarges the pixels, widens the palette and has the library write through a callback into the
 * caller's string. Its scratch buffers are static, shared by all objects, so two encodes must not
 * overlap.
 */
#include "pc/term/sixel.h"

#include <dlfcn.h>

#include <vector>

#include "pc/machine.h"

namespace pc::term {

// The few libsixel calls used here, declared as the library exports them.
struct Sixel::Api {
  using WriteFn = int (*)(char* data, int size, void* priv);
  void* handle = nullptr;
  int (*output_new)(void** output, WriteFn fn, void* priv, void* allocator) = nullptr;
  void (*output_unref)(void* output) = nullptr;
  int (*dither_new)(void** dither, int ncolors, void* allocator) = nullptr;
  void (*dither_unref)(void* dither) = nullptr;
  void (*dither_set_palette)(void* dither, unsigned char* palette) = nullptr;
  void (*dither_set_pixelformat)(void* dither, int format) = nullptr;
  int (*encode)(unsigned char* pixels, int w, int h, int depth, void* dither, void* output) = nullptr;
};

namespace {
constexpr int PIXELFORMAT_PAL8 = 0x80 | 0x03;

template <typename F>
bool load(void* handle, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
  return fn != nullptr;
}

// priv is the caller's string given to output_new, so encoded bytes land behind what it already
// holds.
int append_output(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return 0;
}
}  // namespace

Sixel::~Sixel() {
  if (api_ && api_->handle) dlclose(api_->handle);
  delete api_;
}

bool Sixel::available() {
  if (tried_) return api_ != nullptr;
  // Set before the attempt, so a failed load is not retried on later calls.
  tried_ = true;
  void* h = dlopen("libsixel.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!h) return false;
  auto* a = new Api;
  a->handle = h;
  bool ok = load(h, "sixel_output_new", a->output_new) && load(h, "sixel_output_unref", a->output_unref) &&
            load(h, "sixel_dither_new", a->dither_new) && load(h, "sixel_dither_unref", a->dither_unref) &&
            load(h, "sixel_dither_set_palette", a->dither_set_palette) &&
            load(h, "sixel_dither_set_pixelformat", a->dither_set_pixelformat) &&
            load(h, "sixel_encode", a->encode);
  // One missing symbol rejects the library; api_ stays null and encode() stops early.
  if (!ok) {
    dlclose(h);
    delete a;
    return false;
  }
  api_ = a;
  return true;
}

bool Sixel::encode(const std::uint8_t* pixels, const std::uint8_t* palette, int scale, std::string& out) {
  if (!available()) return false;
  static std::vector<unsigned char> scaled(static_cast<std::size_t>(GFX_BYTES) * 4);
  static unsigned char pal[PALETTE_BYTES];
  // The buffer holds four times the picture, enough for 2 x 2 at most.
  if (scale < 1) scale = 1;
  if (scale > 2) scale = 2;
  int w = GFX_WIDTH * scale, h = GFX_HEIGHT * scale;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      scaled[static_cast<std::size_t>(y * w + x)] = pixels[(y / scale) * GFX_WIDTH + x / scale];
  // Stretches 0-63 to 0-255: 32 gives 8160 / 63 = 129, and 63 gives 255.
  for (int i = 0; i < PALETTE_BYTES; ++i)
    pal[i] = static_cast<unsigned char>((palette[i] & 63) * 255 / 63);
  void* output = nullptr;
  void* dither = nullptr;
  if (api_->output_new(&output, append_output, &out, nullptr) != 0) return false;
  if (api_->dither_new(&dither, 256, nullptr) != 0) {
    api_->output_unref(output);
    return false;
  }
  api_->dither_set_palette(dither, pal);
  api_->dither_set_pixelformat(dither, PIXELFORMAT_PAL8);
  int status = api_->encode(scaled.data(), w, h, 8, dither, output);
  api_->dither_unref(dither);
  api_->output_unref(output);
  // Output appended before a failure stays in out.
  return status == 0;
}

}  // namespace pc::term
