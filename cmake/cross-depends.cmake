# Included by package-config.cmake before cpack makes the Debian package
# of a cross build: the Depends field, from the shared libraries the
# program needs. CPack's own dpkg-shlibdeps run cannot see the target's
# libraries; this one finds them in the cross sysroot, and the shlibs and
# symbols files of Debian's cross packages that hold them. Those files name
# the target's packages in two ways, as libc6:armhf and as
# libgcc-s1-armhf-cross; on the target, both are the package of the plain
# name (libc6, libgcc-s1). A version comes only from those files: the
# cross libstdc++6 packages have a shlibs file without one and no symbols
# file, so the boards' packages ask for any libstdc++6.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  set(dir ${CPACK_TARNWICK_SHLIBDEPS_DIR})
  # dpkg-shlibdeps runs where debian/control is.
  file(MAKE_DIRECTORY ${dir}/debian)
  file(WRITE ${dir}/debian/control "")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${arch}
            dpkg-shlibdeps -O -l${CPACK_TARNWICK_SYSROOT_LIBDIR} ${CPACK_TARNWICK_PROGRAM}
    WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE depends
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT depends MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
  string(REPLACE "-${arch}-cross" "" depends "${depends}")
  string(REPLACE ":${arch}" "" depends "${depends}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
endif()
