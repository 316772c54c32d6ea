# Windows on x86-64, with Debian's MinGW-w64 cross compiler. The posix-threads variant has the
# whole C++ thread support library. Linked statically, so the program needs no DLL of the
# compiler's and runs on a bare Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/target-root.cmake)

# The tests run under Wine, in a prefix of the build's own (Wine wants one owned by whoever runs
# it), with the settings that cmake/wine.env holds.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../wine.env wine_settings REGEX "^[A-Z]+=")
find_program(WINE wine)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine ${wine_settings} ${WINE})
