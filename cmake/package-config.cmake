# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# Two builds of one commit make the same bytes: every file in a package,
# the .deb's own members and the .zip's entries carry the time of the last
# commit, which cpack takes from SOURCE_DATE_EPOCH. A SOURCE_DATE_EPOCH
# already in cpack's environment wins; outside a git checkout, with none
# set, the files carry the time of the build.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  if(CPACK_TARNWICK_GIT)
    execute_process(
      COMMAND ${CPACK_TARNWICK_GIT} -C ${CPACK_TARNWICK_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE epoch
      RESULT_VARIABLE status
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(epoch "")
    endif()
  endif()
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(WARNING "No commit time (not a git checkout) and no SOURCE_DATE_EPOCH: "
                    "the package's files carry the time of this build")
  endif()
endif()

if(CPACK_TARNWICK_CROSS_DEPENDS)
  include(${CMAKE_CURRENT_LIST_DIR}/cross-depends.cmake)
endif()
