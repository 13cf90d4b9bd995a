# Cross build for 64-bit IBM Z (s390x), a big-endian machine, with
# Debian's g++-s390x-linux-gnu, run under qemu-s390x.
set(tarnwick_triple s390x-linux-gnu)
set(tarnwick_qemu qemu-s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TARNWICK_DEBIAN_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
