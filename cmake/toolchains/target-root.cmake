# What a cross build finds: the target's libraries, headers and packages under
# CMAKE_FIND_ROOT_PATH only, and the build machine's programs, never the target's. Included by
# each toolchain file after it sets that root.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
