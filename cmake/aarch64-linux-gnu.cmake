# Cross build for 64-bit ARM (arm64), as on a Raspberry Pi with a 64-bit
# system, with Debian's g++-aarch64-linux-gnu, run under qemu-aarch64.
set(tarnwick_triple aarch64-linux-gnu)
set(tarnwick_qemu qemu-aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TARNWICK_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
