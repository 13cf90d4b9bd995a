# Installs a build into a fresh prefix and compares the files there with
# the expected list, every file and no other; each file of GZIPPED must be
# gzip data whose header holds no file name and no time, so that every
# build makes the same bytes.
#   cmake -DBUILD=dir -DPREFIX=dir [-DCOMPONENT=name] -DEXPECTED=a;b;c [-DGZIPPED=a;b]
#         -P install_files.cmake
# An empty COMPONENT is the plain install of everything but the optional
# components.
if(NOT IS_ABSOLUTE "${BUILD}" OR NOT IS_ABSOLUTE "${PREFIX}" OR PREFIX STREQUAL "/")
  message(FATAL_ERROR "BUILD and PREFIX must be absolute paths, PREFIX a scratch folder")
endif()
file(REMOVE_RECURSE "${PREFIX}")
set(component_args)
if(COMPONENT)
  set(component_args --component "${COMPONENT}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                        ${component_args}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT EXPECTED)
if(NOT installed STREQUAL EXPECTED)
  string(REPLACE ";" "\n  " installed "${installed}")
  string(REPLACE ";" "\n  " EXPECTED "${EXPECTED}")
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${EXPECTED}")
endif()
# A gzip header: the bytes 1F 8B, the method 08, the flags, whose bit 3
# says a file name follows, and the time, four bytes that are 0 for none.
foreach(file IN LISTS GZIPPED)
  file(READ "${PREFIX}/${file}" header LIMIT 8 HEX)
  string(SUBSTRING "${header}" 0 6 magic)
  string(SUBSTRING "${header}" 6 2 flags)
  string(SUBSTRING "${header}" 8 8 time)
  math(EXPR named "0x${flags} & 8")
  if(NOT magic STREQUAL "1f8b08" OR NOT named EQUAL 0 OR NOT time STREQUAL "00000000")
    message(FATAL_ERROR "${file}: the gzip header ${header} holds a name or a time")
  endif()
endforeach()
