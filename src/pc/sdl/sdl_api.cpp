/*
 * Fills one shared table of SDL function pointers on the first load_sdl call and hands out its
 * address only if every lookup succeeded.
 */
#include "pc/sdl/sdl_api.h"

#include <dlfcn.h>

namespace pc::sdl {

namespace {

SdlApi g_api;
bool g_loaded = false;
std::string g_error;

template <typename F>
bool resolve(void* lib, const char* name, F& out) {
  void* p = dlsym(lib, name);
  if (!p) {
    g_error = std::string("SDL2 is unusable: ") + name + " is missing from libSDL2-2.0.so.0";
    return false;
  }
  out = reinterpret_cast<F>(p);
  return true;
}

bool load() {
  // The handle is never closed, since the pointers in g_api are valid only while the library stays
  // loaded.
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    g_error = std::string("SDL2 is not available (") + (why ? why : "libSDL2-2.0.so.0") + ")";
    return false;
  }
  SdlApi& a = g_api;
// One name gives both symbol and field: ZEB_SDL(Init) looks up SDL_Init and fills a.Init. A field
// added to SdlApi without an entry here stays null.
#define ZEB_SDL(name) resolve(lib, "SDL_" #name, a.name)
  bool ok = ZEB_SDL(Init) && ZEB_SDL(Quit) && ZEB_SDL(GetError) && ZEB_SDL(SetHint) &&
            ZEB_SDL(GetCurrentVideoDriver) && ZEB_SDL(CreateWindow) && ZEB_SDL(DestroyWindow) &&
            ZEB_SDL(SetWindowTitle) && ZEB_SDL(SetWindowMinimumSize) && ZEB_SDL(GetWindowSize) &&
            ZEB_SDL(GetWindowSurface) && ZEB_SDL(UpdateWindowSurfaceRects) &&
            ZEB_SDL(GetWindowDisplayIndex) && ZEB_SDL(GetDisplayUsableBounds) &&
            ZEB_SDL(GetCurrentDisplayMode) && ZEB_SDL(ShowCursor) && ZEB_SDL(StartTextInput) &&
            ZEB_SDL(PollEvent) && ZEB_SDL(WaitEventTimeout) &&
            ZEB_SDL(LockSurface) && ZEB_SDL(UnlockSurface) && ZEB_SDL(PumpEvents) &&
            ZEB_SDL(HasEvents) && ZEB_SDL(GetWindowWMInfo) && ZEB_SDL(SetClipboardText);
#undef ZEB_SDL
  return ok;
}

}  // namespace

const SdlApi* load_sdl(std::string& error) {
  static bool tried = false;
  // A failure is remembered too: later calls return the same error without trying again.
  if (!tried) {
    tried = true;
    g_loaded = load();
  }
  if (!g_loaded) {
    error = g_error;
    return nullptr;
  }
  return &g_api;
}

}  // namespace pc::sdl
