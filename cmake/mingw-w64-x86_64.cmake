# Cross-builds the converter for 64-bit Windows with Debian's mingw-w64 compilers; the tests then
# run under wine. The -posix variants are needed: the win32 ones have no std::thread.
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(vantorel_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${vantorel_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vantorel_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${vantorel_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${vantorel_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and the build run the Windows programs through wine with their output sent to files
# (wine's background services would otherwise hold ctest's pipes open).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
