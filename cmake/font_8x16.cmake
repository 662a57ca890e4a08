# The 8 x 16 code page 437 font comes from Debian's console-data package and is
# turned into a C++ table at build time: ${ZEB_GEN}/font_8x16_data.cpp.
find_file(ZEB_FONT_PSF default8x16.psf.gz
  PATHS /usr/share/consolefonts /usr/share/kbd/consolefonts NO_DEFAULT_PATH)
if(NOT ZEB_FONT_PSF)
  message(FATAL_ERROR "default8x16.psf.gz not found: install Debian's console-data package")
endif()
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(ZEB_GEN ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${ZEB_GEN}/font_8x16_data.cpp
  COMMAND ${CMAKE_COMMAND} -DIN=${ZEB_FONT_PSF} -DOUT=${ZEB_GEN}/font_8x16_data.cpp
          -DGZIP=${GZIP_EXECUTABLE} -P ${CMAKE_CURRENT_LIST_DIR}/psf_to_cpp.cmake
  DEPENDS ${ZEB_FONT_PSF} ${CMAKE_CURRENT_LIST_DIR}/psf_to_cpp.cmake
  COMMENT "Converting the console font to font_8x16")
