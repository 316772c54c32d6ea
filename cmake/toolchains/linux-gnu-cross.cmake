# Linux on the processor that CMAKE_SYSTEM_PROCESSOR names, with Debian's cross compiler for it
# (g++-<processor>-linux-gnu); the tests run under qemu's user-mode emulation of that processor
# with the target's libraries from the cross toolchain's sysroot. Included by the toolchain file
# of each such target.
set(CMAKE_SYSTEM_NAME Linux)
set(triplet ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)

set(sysroot /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH ${sysroot})
include(${CMAKE_CURRENT_LIST_DIR}/target-root.cmake)

find_program(QEMU qemu-${CMAKE_SYSTEM_PROCESSOR})
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU} -L ${sysroot})
