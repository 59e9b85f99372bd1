# `cmake --install`: the game binary under libexec (only the launcher starts
# it), the data files under share/kelvoran, the `kelvoran` launcher on the
# PATH, the man page and the desktop entry. DESTDIR stages it all for a
# package.
include(GNUInstallDirs)

if(NOT TARGET kelvoran)
  return()
endif()

install(TARGETS kelvoran RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kelvoran)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvoran)
# The desktop entry opens the game in its window when the build has one,
# else in a terminal.
if(TARGET kelvoran_window)
  set(KELVORAN_DESKTOP_EXEC "kelvoran --window")
  set(KELVORAN_DESKTOP_TERMINAL false)
else()
  set(KELVORAN_DESKTOP_EXEC kelvoran)
  set(KELVORAN_DESKTOP_TERMINAL true)
endif()
configure_file(${PROJECT_SOURCE_DIR}/dist/kelvoran.desktop.in ${PROJECT_BINARY_DIR}/dist/kelvoran.desktop @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dist/kelvoran.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The launcher and the man page name the installed directories, and the
# prefix may still change at install time (`cmake --install --prefix`), so
# they are written when installing, by install_configured.cmake.
install(CODE "
  set(KELVORAN_DIST_DIR [[${PROJECT_SOURCE_DIR}/dist]])
  set(KELVORAN_STAGE_DIR [[${PROJECT_BINARY_DIR}/dist]])
  set(KELVORAN_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
  set(KELVORAN_LIBEXECDIR [[${CMAKE_INSTALL_LIBEXECDIR}]])
  set(KELVORAN_DATADIR [[${CMAKE_INSTALL_DATADIR}]])
  set(KELVORAN_MANDIR [[${CMAKE_INSTALL_MANDIR}]])
  include([[${CMAKE_CURRENT_LIST_DIR}/install_configured.cmake]])
")
