# 64-bit IBM Z Linux, big-endian: its run must print the same bytes as a little-endian one.
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
