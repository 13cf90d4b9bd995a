# Cross build for 32-bit x86 (i386), which has no SSE2 in its baseline, with
# Debian's g++-i686-linux-gnu, run under qemu-i386.
set(tarnwick_triple i686-linux-gnu)
set(tarnwick_qemu qemu-i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TARNWICK_DEBIAN_ARCHITECTURE i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
