// Help for the sanitizer builds; does nothing in others.
#pragma once

namespace pc::sdl {

// Marks every library loaded so far as never to be unloaded.
void keep_libraries_loaded();

}  // namespace pc::sdl
