# The VGA text screen drawn in pixels (src/frontends/vga): its character set
# is made at build time from a console font of the distribution, so the
# window and the browser show the PC's own glyphs.
set(KELVORAN_CONSOLE_FONT_NAME FullCyrSlav-VGA16.psf.gz)
find_file(KELVORAN_CONSOLE_FONT ${KELVORAN_CONSOLE_FONT_NAME}
  PATHS /usr/share/consolefonts /usr/share/kbd/consolefonts NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "The 8x16 console font the VGA character set is made from")
if(NOT KELVORAN_CONSOLE_FONT)
  # The terminal game needs no font: it is built alone.
  message(STATUS "No console font ${KELVORAN_CONSOLE_FONT_NAME} (Debian package console-setup-linux): "
                 "the window and the browser version are left out")
  return()
endif()

set(KELVORAN_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/vga_font.cpp)
if(CMAKE_CROSSCOMPILING)
  # The generator runs on the build machine: the caller builds it natively
  # and names it here (tools/build-web does).
  set(KELVORAN_FONT_GENERATOR "" CACHE FILEPATH "kelvoran-font-gen built for the build machine")
  if(NOT EXISTS "${KELVORAN_FONT_GENERATOR}")
    message(FATAL_ERROR "Cross-compiling: set KELVORAN_FONT_GENERATOR to a kelvoran-font-gen built for this machine")
  endif()
  set(font_gen_command ${KELVORAN_FONT_GENERATOR})
  set(font_gen_depends ${KELVORAN_FONT_GENERATOR})
else()
  add_executable(kelvoran-font-gen src/frontends/vga/font_gen.cpp src/frontends/vga/drawn_glyphs.cpp
                                   src/base/cp866.cpp)
  target_include_directories(kelvoran-font-gen PRIVATE src)
  set(font_gen_command $<TARGET_FILE:kelvoran-font-gen>)
  set(font_gen_depends kelvoran-font-gen)
endif()
add_custom_command(
  OUTPUT ${KELVORAN_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${font_gen_command} ${KELVORAN_CONSOLE_FONT} ${KELVORAN_FONT_SOURCE}
  DEPENDS ${font_gen_depends} ${KELVORAN_CONSOLE_FONT}
  COMMENT "Making the VGA character set from ${KELVORAN_CONSOLE_FONT_NAME}"
  VERBATIM)

kelvoran_library(kelvoran_vga ON kelvoran_console SOURCES
  src/frontends/vga/vga_renderer.cpp src/frontends/vga/drawn_glyphs.cpp ${KELVORAN_FONT_SOURCE})

# kelvoran-render: a picture of the game drawn as the VGA shows it, into a
# PNG (tools/render-asc), for whoever draws the pictures.
if(NOT EMSCRIPTEN)
  add_executable(kelvoran-render tools/render/render_picture.cpp)
  target_link_libraries(kelvoran-render PRIVATE kelvoran_vga kelvoran_scripted kelvoran_screens)
endif()
