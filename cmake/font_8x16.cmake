# The 8 x 16 code page 437 font is the IBM VGA's own, put together from
# Debian's console-data fonts and turned into a C++ table at build time:
# ${ZEB_GEN}/font_8x16_data.cpp.
#
# cp865-8x16 holds the VGA glyphs of every code but four, where the Nordic
# code page puts other characters; those four come from fonts that hold the
# same drawings (checked against ansilove's built-in VGA font):
#   8Fh Å and AFh » from cp857-8x16 (same codes),
#   9Bh ¢ and 9Dh ¥ from iso08.f16 (its codes A2h and A5h).
set(ZEB_FONT_DIRS /usr/share/consolefonts /usr/share/kbd/consolefonts)
foreach(name cp865-8x16 cp857-8x16 iso08.f16)
  string(MAKE_C_IDENTIFIER ${name} var)
  find_file(ZEB_FONT_${var} ${name}.psf.gz PATHS ${ZEB_FONT_DIRS} NO_DEFAULT_PATH)
  if(NOT ZEB_FONT_${var})
    message(FATAL_ERROR "${name}.psf.gz not found: install Debian's console-data package")
  endif()
endforeach()
# Code of the built font, font file, code in that font; '+' separates entries.
set(ZEB_FONT_PATCHES
  "8f,${ZEB_FONT_cp857_8x16},8f+af,${ZEB_FONT_cp857_8x16},af+9b,${ZEB_FONT_iso08_f16},a2+9d,${ZEB_FONT_iso08_f16},a5")
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(ZEB_GEN ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${ZEB_GEN}/font_8x16_data.cpp
  COMMAND ${CMAKE_COMMAND} -DIN=${ZEB_FONT_cp865_8x16} "-DPATCHES=${ZEB_FONT_PATCHES}"
          -DOUT=${ZEB_GEN}/font_8x16_data.cpp
          -DGZIP=${GZIP_EXECUTABLE} -P ${CMAKE_CURRENT_LIST_DIR}/psf_to_cpp.cmake
  DEPENDS ${ZEB_FONT_cp865_8x16} ${ZEB_FONT_cp857_8x16} ${ZEB_FONT_iso08_f16}
          ${CMAKE_CURRENT_LIST_DIR}/psf_to_cpp.cmake
  COMMENT "Building font_8x16 from the console fonts")
# Targets of other folders that compile the table (the icon) wait for this
# one: a custom command's output has a rule only in its own folder.
add_custom_target(zeb_font_source DEPENDS ${ZEB_GEN}/font_8x16_data.cpp)
