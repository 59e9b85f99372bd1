# kelvoran-hall, the world hall of fame: cpp-httplib (libcpp-httplib-dev),
# SQLite (libsqlite3-dev) and libpq (libpq-dev). Left out, with a message,
# when one of them is missing.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(KELVORAN_HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
endif()
find_package(SQLite3 QUIET)
find_package(PostgreSQL QUIET)
find_package(ZLIB QUIET)
find_package(OpenSSL QUIET COMPONENTS Crypto)
if(NOT KELVORAN_HTTPLIB_FOUND OR NOT SQLite3_FOUND OR NOT PostgreSQL_FOUND OR NOT ZLIB_FOUND OR NOT OpenSSL_FOUND)
  message(STATUS "kelvoran-hall left out: it needs libcpp-httplib-dev, libsqlite3-dev, libpq-dev, zlib1g-dev and libssl-dev")
  return()
endif()
kelvoran_library(kelvoran_hall ON kelvoran_replay SOURCES
  src/hall/connection_watch.cpp src/hall/hall_page.cpp src/hall/hall_server.cpp src/hall/postgres_store.cpp src/hall/reign_check.cpp
  src/hall/site_files.cpp src/hall/sqlite_store.cpp)
target_link_libraries(kelvoran_hall PUBLIC PkgConfig::KELVORAN_HTTPLIB SQLite::SQLite3 PostgreSQL::PostgreSQL
  ZLIB::ZLIB OpenSSL::Crypto Threads::Threads)
add_executable(kelvoran-hall src/hall/main.cpp)
target_link_libraries(kelvoran-hall PRIVATE kelvoran_hall)

# Installed with the game: the program, its man page and its systemd unit
# (written at install time, when the prefix is known).
include(GNUInstallDirs)
install(TARGETS kelvoran-hall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/dist/kelvoran-hall.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(CODE "
  set(dirs [[${CMAKE_INSTALL_BINDIR}]] [[${CMAKE_INSTALL_DATADIR}]])
  set(full)
  foreach(d IN LISTS dirs)
    if(IS_ABSOLUTE \"\${d}\")
      list(APPEND full \"\${d}\")
    else()
      list(APPEND full \"\${CMAKE_INSTALL_PREFIX}/\${d}\")
    endif()
  endforeach()
  list(GET full 0 bin)
  list(GET full 1 share)
  set(KELVORAN_HALL_BINARY \"\${bin}/kelvoran-hall\")
  set(KELVORAN_HALL_DATA \"\${share}/kelvoran\")
  configure_file([[${PROJECT_SOURCE_DIR}/dist/kelvoran-hall.service.in]]
                 [[${PROJECT_BINARY_DIR}/dist/kelvoran-hall.service]] @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\" TYPE FILE
       FILES [[${PROJECT_BINARY_DIR}/dist/kelvoran-hall.service]])
")
