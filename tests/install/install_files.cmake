# Installs a build into a fresh prefix and compares the files there with
# the expected list, every file and no other; each file of GZIPPED must be
# gzip data whose header holds no file name and no time, so that every
# build makes the same bytes.
#   cmake -DBUILD=dir -DPREFIX=dir [-DCOMPONENT=name] -DEXPECTED=a;b;c [-DGZIPPED=a;b]
#         [-DMANUAL=file -DDOCDIR=dir] -P install_files.cmake
# An empty COMPONENT is the plain install of everything but the optional
# components. With MANUAL, the documents that the manual page names in its
# FILES section (each the .B line after a .TP line) are expected under
# DOCDIR as well, as NAME.gz in GZIPPED where the section names that, and
# the section must name DOCDIR under /usr, the Debian package's folder.
if(NOT IS_ABSOLUTE "${BUILD}" OR NOT IS_ABSOLUTE "${PREFIX}" OR PREFIX STREQUAL "/")
  message(FATAL_ERROR "BUILD and PREFIX must be absolute paths, PREFIX a scratch folder")
endif()
if(MANUAL)
  file(READ "${MANUAL}" manual)
  string(FIND "${manual}" "\n.SH FILES\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${MANUAL} has no FILES section")
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${manual}" ${start} -1 files)
  string(FIND "${files}" "\n.SH " end)
  string(SUBSTRING "${files}" 0 ${end} files)
  string(FIND "${files}" "\n.I /usr/${DOCDIR}\n" debian)
  if(debian EQUAL -1)
    message(FATAL_ERROR "the FILES section of ${MANUAL} does not name /usr/${DOCDIR}")
  endif()
  string(REGEX MATCHALL "\n\\.TP\n\\.B [^\n]+" documents "${files}")
  if(NOT documents)
    message(FATAL_ERROR "the FILES section of ${MANUAL} names no document")
  endif()
  foreach(document IN LISTS documents)
    string(REGEX REPLACE "^\n\\.TP\n\\.B " "" document "${document}")
    string(FIND "${files}" "${document}.gz" compressed)
    if(NOT compressed EQUAL -1)
      set(document "${document}.gz")
      list(APPEND GZIPPED "${DOCDIR}/${document}")
    endif()
    list(APPEND EXPECTED "${DOCDIR}/${document}")
  endforeach()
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
