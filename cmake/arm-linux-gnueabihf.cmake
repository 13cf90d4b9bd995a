# Cross build for 32-bit ARM with hardware floating point (armhf), with
# Debian's g++-arm-linux-gnueabihf, run under qemu-arm.
set(tarnwick_triple arm-linux-gnueabihf)
set(tarnwick_qemu qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(TARNWICK_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
