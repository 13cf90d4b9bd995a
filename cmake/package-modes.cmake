# Read by cpack after it has installed the package's files into its staging
# folder (CPACK_PRE_BUILD_SCRIPTS) and again after it has made the package
# (CPACK_POST_BUILD_SCRIPTS), where CPACK_PACKAGE_FILES names it.
#
# The modes in a package do not depend on the builder's umask, so that a
# build under umask 077 makes the bytes that one under 022 makes: every
# folder is 0755, every file 0644, the program 0755. install() gives each
# file its mode itself, whatever the umask; the folders it makes and the
# three members that cpack writes into a .deb get the umask's.
if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  return()
endif()

# A .deb is an ar archive: the 8-byte "!<arch>\n", then each member as a
# 60-byte header and its bytes, padded to an even count. In the header the
# mode, in octal, takes the 8 bytes at 40 and the size, in decimal, the 10
# at 48; each member's mode is made "100644", a regular file's 0644.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" end)
  set(member 8)
  while(member LESS end)
    file(READ "${package}" header OFFSET ${member} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${member}")
    endif()
    math(EXPR mode "${member} + 40")
    execute_process(
      COMMAND printf "100644  "
      COMMAND dd "of=${package}" bs=1 seek=${mode} conv=notrunc status=none
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${package}: cannot set the mode of the ar member at byte ${member}")
    endif()
    math(EXPR member "${member} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
