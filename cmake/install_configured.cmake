# Run by `cmake --install` (see install.cmake): writes the launcher and the
# man page with the directories of this installation into the build tree,
# then installs them like any other file (file(INSTALL) puts DESTDIR in
# front and records them in install_manifest.txt).

# A directory of GNUInstallDirs as an absolute path under the prefix in force.
macro(kelvoran_full_dir var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}")
  else()
    set(${var} "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
endmacro()

kelvoran_full_dir(kelvoran_bin "${KELVORAN_BINDIR}")
kelvoran_full_dir(kelvoran_libexec "${KELVORAN_LIBEXECDIR}/kelvoran")
kelvoran_full_dir(kelvoran_data "${KELVORAN_DATADIR}/kelvoran")
kelvoran_full_dir(kelvoran_man "${KELVORAN_MANDIR}/man6")
set(kelvoran_game "${kelvoran_libexec}/kelvoran")

# The launcher: the paths go between single quotes in the shell script.
string(REPLACE "'" "'\\''" KELVORAN_GAME "${kelvoran_game}")
string(REPLACE "'" "'\\''" KELVORAN_DATA "${kelvoran_data}")
configure_file("${KELVORAN_DIST_DIR}/kelvoran.in" "${KELVORAN_STAGE_DIR}/kelvoran" @ONLY)
file(INSTALL DESTINATION "${kelvoran_bin}" TYPE PROGRAM FILES "${KELVORAN_STAGE_DIR}/kelvoran")

# The man page: its two path strings, escaped for troff (a blank in a path
# must not stretch or break the line), replace the ones for the default
# prefix that the page in the source tree shows.
function(kelvoran_troff_string page_var name value)
  string(REPLACE "\\" "\\e" value "${value}")
  string(REPLACE "-" "\\-" value "${value}")
  string(REPLACE " " "\\ " value "${value}")
  string(REGEX MATCH "\n\\.ds ${name} [^\n]*" line "${${page_var}}")
  if(NOT line)
    message(FATAL_ERROR "kelvoran.6 has no string ${name}")
  endif()
  string(REPLACE "${line}" "\n.ds ${name} ${value}" page "${${page_var}}")
  set(${page_var} "${page}" PARENT_SCOPE)
endfunction()
file(READ "${KELVORAN_DIST_DIR}/kelvoran.6" kelvoran_page)
kelvoran_troff_string(kelvoran_page kd "${kelvoran_data}")
kelvoran_troff_string(kelvoran_page kg "${kelvoran_game}")
file(WRITE "${KELVORAN_STAGE_DIR}/kelvoran.6" "${kelvoran_page}")
file(INSTALL DESTINATION "${kelvoran_man}" TYPE FILE FILES "${KELVORAN_STAGE_DIR}/kelvoran.6")
