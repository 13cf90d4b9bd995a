# The common part of the cross builds for Debian's Linux targets. The
# toolchain file of a target sets, before it includes this one:
#   tarnwick_triple        the GNU triple of Debian's cross compiler
#   tarnwick_qemu          the qemu-user program that runs its binaries
#   CMAKE_SYSTEM_PROCESSOR the target's processor
#   TARNWICK_DEBIAN_ARCHITECTURE the Debian architecture of its package
# The compiler, its libraries and headers are those of Debian's g++ cross
# package for the triple, whose sysroot is /usr/<triple>. The tests, and
# each program they start, run under qemu-user, which finds the target's
# loader there. That loader reads the host's /etc/ld.so.cache, which may
# list the host's own libraries for the target (an amd64 host's 32-bit
# libc6-i386): a loader and a libc of two different builds make a child
# of fork hang. So the emulated program's library path is the sysroot's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${tarnwick_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${tarnwick_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${tarnwick_qemu} -L /usr/${tarnwick_triple}
    -E LD_LIBRARY_PATH=/usr/${tarnwick_triple}/lib)
