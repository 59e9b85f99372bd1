# The Windows console build, cross-compiled with MinGW-w64
# (cmake/windows-toolchain.cmake, tools/build-windows): kelvoran.exe playing
# in the console, and the in-process tests built for Windows, which ctest
# runs under wine.
kelvoran_library(kelvoran_wincon ON kelvoran_wincon_keys SOURCES src/frontends/wincon/wincon_backend.cpp)

target_sources(kelvoran_app PRIVATE src/app/start.cpp)
target_link_libraries(kelvoran_app PUBLIC kelvoran_wincon)
target_compile_definitions(kelvoran_app PRIVATE KELVORAN_HAVE_WINCON)
add_executable(kelvoran src/app/main.cpp)
target_link_libraries(kelvoran PRIVATE kelvoran_app)

if(KELVORAN_TESTS)
  # GoogleTest from its sources (Debian's googletest package), built with
  # the same compiler.
  set(KELVORAN_GTEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KELVORAN_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # The in-process tests of every layer that Windows plays (not the
  # terminal's, the window's, nor those that send POSIX signals).
  set(test_dir ${PROJECT_SOURCE_DIR}/tests)
  set(test_sources)
  foreach(layer base console model screens economy phases game frontends/scripted frontends/wincon replay app)
    file(GLOB layer_sources CONFIGURE_DEPENDS ${test_dir}/${layer}/*_test.cpp ${test_dir}/${layer}/*_scenarios.cpp)
    list(APPEND test_sources ${layer_sources})
  endforeach()
  # Left out: the terminal's tests and the POSIX signals', and every test
  # that calls the POSIX system itself (it includes its headers: FIFOs and
  # devices, forked games, file times set by hand), named at configure time.
  list(FILTER test_sources EXCLUDE REGEX "/(signal_policy|terminal_[a-z_]*|page_writer)_test\\.cpp$")
  set(posix_only)
  foreach(source IN LISTS test_sources)
    file(STRINGS ${source} system_headers REGEX "^#include <((unistd|fcntl|dirent|termios|poll|dlfcn|pwd)\\.h|sys/)")
    if(system_headers)
      list(APPEND posix_only ${source})
    endif()
  endforeach()
  if(posix_only)
    list(REMOVE_ITEM test_sources ${posix_only})
    list(TRANSFORM posix_only REPLACE "^${test_dir}/" "")
    string(JOIN ", " posix_only ${posix_only})
    message(STATUS "Windows tests: left out as POSIX-only: ${posix_only}")
  endif()
  add_executable(kelvoran_tests ${test_sources} ${test_dir}/harness.cpp ${test_dir}/blank_data.cpp
                                ${test_dir}/random_reigns.cpp)
  target_include_directories(kelvoran_tests PRIVATE ${test_dir})
  target_link_libraries(kelvoran_tests PRIVATE kelvoran_app kelvoran_replay kelvoran_game kelvoran_scripted gtest_main)
  target_compile_definitions(kelvoran_tests PRIVATE KELVORAN_DATA_DIR="${PROJECT_SOURCE_DIR}/data"
                                                    KELVORAN_REPLAYS_DIR="${test_dir}/recorded_reigns")
  # Run under wine by tests/windows/windows_test.py.
endif()
