# Run by CPack on the packages it made (CPACK_PACKAGE_FILES).
# A .deb is an ar archive whose members (debian-binary, control.tar.*,
# data.tar.*) CPack writes to files first, with the modes the builder's umask
# allows, and packs with those modes: under umask 002 they are rw-rw-r--. A
# package's are rw-r--r--, whatever the umask, so that every build gives the
# same bytes. Each member's header is 60 bytes of text: name (16), time
# (12), owner (6), group (6), mode (8, octal), size (10), "`\n"; the data
# follows, padded to an even length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package}: not an ar archive")
  endif()
  set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/ar-mode")
  file(WRITE "${mode_file}" "100644  ")
  set(offset 8)
  while(offset LESS size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(LENGTH "${header}" length)
    if(NOT length EQUAL 60 OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT mode STREQUAL "100644  ")
      math(EXPR at "${offset} + 40")
      execute_process(COMMAND dd "of=${package}" bs=1 seek=${at} conv=notrunc status=none
                      INPUT_FILE "${mode_file}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
