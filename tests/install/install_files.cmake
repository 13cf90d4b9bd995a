# Installs a build into a fresh prefix and compares the files there with
# the expected list, every file and no other.
#   cmake -DBUILD=dir -DPREFIX=dir [-DCOMPONENT=name] -DEXPECTED=a;b;c -P install_files.cmake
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
