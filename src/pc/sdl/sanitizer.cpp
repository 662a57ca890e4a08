// Under LeakSanitizer: what SDL and the X libraries keep until the process
// ends is theirs, not a leak of ours.
#include "pc/sdl/sanitizer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2-2.0.so\nleak:libX11.so\nleak:libXext.so\nleak:libxcb.so\n"
         "leak:libdbus-1.so\nleak:libXcursor.so\nleak:libXi.so\nleak:libXrandr.so\n"
         "leak:libwayland-client.so\nleak:libxkbcommon.so\nleak:libdecor\n";
}

namespace pc::sdl {

// SDL unloads the X libraries it opened when it quits, and the leak report
// could then not tell whose memory it was: keep every library loaded.
void keep_libraries_loaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) -> int {
        const char* name = info->dlpi_name;
        if (name && name[0] == '/') dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace pc::sdl
#else
namespace pc::sdl {
void keep_libraries_loaded() {}
}  // namespace pc::sdl
#endif
