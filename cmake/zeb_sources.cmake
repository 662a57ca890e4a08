# The program's sources but the entry point and the front ends with outside
# dependencies (src/pc/sdl/, src/pc/term/, which add their own): what the
# library zeb_lib and the fuzz target both build. Sets ZEB_SOURCES; ZEB_ROOT
# is the source tree.
file(GLOB_RECURSE ZEB_SOURCES CONFIGURE_DEPENDS ${ZEB_ROOT}/src/*.cpp)
list(FILTER ZEB_SOURCES EXCLUDE REGEX "/src/app/main\\.cpp$")
list(FILTER ZEB_SOURCES EXCLUDE REGEX "/src/pc/sdl/")
list(FILTER ZEB_SOURCES EXCLUDE REGEX "/src/pc/term/")
