# The window's tests and benchmarks count the frames the X server sees
# through the DAMAGE extension (libxdamage-dev), and time input by the input
# extension's raw events (libxi-dev). The program itself links neither.
# Without them those checks are skipped.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(ZEB_XDAMAGE QUIET IMPORTED_TARGET xdamage xi x11)
endif()
if(NOT TARGET zeb_x_frames)
  add_library(zeb_x_frames INTERFACE)
  if(ZEB_XDAMAGE_FOUND)
    target_link_libraries(zeb_x_frames INTERFACE PkgConfig::ZEB_XDAMAGE)
    target_compile_definitions(zeb_x_frames INTERFACE ZEB_HAVE_XDAMAGE=1)
  else()
    message(STATUS "libxdamage not found: the window's frame counts are not checked")
  endif()
endif()
