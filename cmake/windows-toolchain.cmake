# Cross build for Windows (64-bit) from Linux with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix, whose C++ library has std::thread and
# std::mutex): tools/build-windows uses it.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake
# The program is linked statically, so it needs no DLL beside it that a
# fresh Windows lacks (only the system's own: KERNEL32, msvcrt and the like).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KELVORAN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVORAN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVORAN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVORAN_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KELVORAN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# GCC 12's optimiser warns falsely of overlapping copies inside its own
# string code (-Wrestrict, GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
