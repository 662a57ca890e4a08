// The few SDL2 functions the window uses, resolved from libSDL2-2.0.so.0 at
// run time, so that the program starts (and runs in a terminal) on machines
// without SDL. SDL's headers supply only the types.
#pragma once
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <string>

namespace pc::sdl {

struct SdlApi {
  decltype(&SDL_Init) Init;
  decltype(&SDL_Quit) Quit;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&SDL_CreateWindow) CreateWindow;
  decltype(&SDL_DestroyWindow) DestroyWindow;
  decltype(&SDL_SetWindowTitle) SetWindowTitle;
  decltype(&SDL_SetWindowMinimumSize) SetWindowMinimumSize;
  decltype(&SDL_GetWindowSize) GetWindowSize;
  decltype(&SDL_GetWindowSurface) GetWindowSurface;
  decltype(&SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
  decltype(&SDL_GetWindowDisplayIndex) GetWindowDisplayIndex;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
  decltype(&SDL_GetCurrentDisplayMode) GetCurrentDisplayMode;
  decltype(&SDL_ShowCursor) ShowCursor;
  decltype(&SDL_StartTextInput) StartTextInput;
  decltype(&SDL_PollEvent) PollEvent;
  decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
  decltype(&SDL_LockSurface) LockSurface;
  decltype(&SDL_UnlockSurface) UnlockSurface;
  decltype(&SDL_PumpEvents) PumpEvents;
  decltype(&SDL_HasEvents) HasEvents;
  decltype(&SDL_GetWindowWMInfo) GetWindowWMInfo;
  decltype(&SDL_SetClipboardText) SetClipboardText;
};

// Loads the library once; on failure returns null and sets error to a
// one-line reason. The library stays loaded for the rest of the run.
const SdlApi* load_sdl(std::string& error);

}  // namespace pc::sdl
