# Run by CPack on the packages it made (CPACK_PACKAGE_FILES), so that the
# same sources give the same bytes on any file system, under any umask.
#
# A .deb is an ar archive whose members (debian-binary, control.tar.gz,
# data.tar.gz) CPack writes to files first, with the modes the builder's umask
# allows, and packs with those modes: under umask 002 they are rw-rw-r--. Its
# control file's Installed-Size adds up the sizes the file system gives, a
# folder's included. The .deb is made again here from CPack's members: each
# rw-r--r--, and control.tar.gz with the Installed-Size that staging.cmake
# counted. Each member's header is 60 bytes of text: name (16), time (12),
# owner (6), group (6), mode (8, octal), size (10), "`\n"; the data follows,
# padded to an even length.
#
# A .zip holds its files in the order CPack found them in its staging folder,
# which is the order of the folder's entries on disk (creation order on tmpfs,
# hash order on ext4): it is made again here from the sorted list of those
# files, with the same time stamps (SOURCE_DATE_EPOCH) and time zone (UTC).

# Writes the SIZE bytes of the ar member whose header starts at byte OFFSET of
# PACKAGE to the file OUTPUT.
function(zuva_ar_extract package offset size output)
  math(EXPR data "${offset} + 60")
  execute_process(COMMAND dd "if=${package}" "of=${output}" iflag=skip_bytes,count_bytes
                          "skip=${data}" "count=${size}" status=none
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

function(zuva_remake_deb package)
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/remade-deb")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/control")
  file(SIZE "${package}" size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package}: not an ar archive")
  endif()
  file(WRITE "${work}/magic" "${magic}")
  file(WRITE "${work}/pad" "\n")
  set(parts "${work}/magic")
  set(offset 8)
  set(index 0)
  while(offset LESS size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(LENGTH "${header}" length)
    if(NOT length EQUAL 60 OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 0 16 name)
    string(STRIP "${name}" name)
    string(SUBSTRING "${header}" 0 40 name_time_owner_group)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    set(member "${work}/${index}-${name}")
    zuva_ar_extract("${package}" ${offset} ${member_size} "${member}")
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")

    if(name MATCHES "^control\\.tar\\.gz/?$")
      # The control file with the Installed-Size counted, packed again as
      # CPack packs it: control files owned by root, the package's time,
      # compressed without a name or time.
      execute_process(COMMAND tar -xzf "${member}" -C "${work}/control" COMMAND_ERROR_IS_FATAL ANY)
      file(READ "${CPACK_TOPLEVEL_DIRECTORY}/installed-size" kibibytes)
      file(READ "${work}/control/control" control)
      string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kibibytes}\n"
             fixed "${control}")
      if(fixed STREQUAL control AND NOT control MATCHES "\nInstalled-Size: ${kibibytes}\n")
        message(FATAL_ERROR "${package}: no Installed-Size in its control file")
      endif()
      file(WRITE "${work}/control/control" "${fixed}")
      execute_process(
        COMMAND tar -tzf "${member}" OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
      string(REGEX REPLACE "\n$" "" listed "${listed}")
      string(REPLACE "\n" ";" listed "${listed}")
      execute_process(
        COMMAND tar -c --format=gnu --owner=root:0 --group=root:0 --mode=u=rw,go=r
                "--mtime=@$ENV{SOURCE_DATE_EPOCH}" --no-recursion -f - ${listed}
        COMMAND gzip -9n
        WORKING_DIRECTORY "${work}/control" OUTPUT_FILE "${member}" COMMAND_ERROR_IS_FATAL ANY)
      file(SIZE "${member}" member_size)
    endif()

    string(SUBSTRING "${member_size}          " 0 10 size_field)
    file(WRITE "${work}/${index}-header" "${name_time_owner_group}100644  ${size_field}`\n")
    list(APPEND parts "${work}/${index}-header" "${member}")
    math(EXPR odd "${member_size} % 2")
    if(odd)
      list(APPEND parts "${work}/pad")
    endif()
    math(EXPR index "${index} + 1")
  endwhile()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E cat ${parts} OUTPUT_FILE "${work}/package.deb"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME "${work}/package.deb" "${package}")
endfunction()

function(zuva_remake_zip package)
  # CPack packs the staging folder's top folder, whose name the .zip's
  # entries start with.
  get_filename_component(parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
  file(GLOB_RECURSE files RELATIVE "${parent}" "${CPACK_TEMPORARY_DIRECTORY}/*")
  list(SORT files)
  set(remade "${CPACK_TOPLEVEL_DIRECTORY}/remade.zip")
  file(REMOVE "${remade}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${remade}" --format=zip -- ${files}
                  WORKING_DIRECTORY "${parent}" COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME "${remade}" "${package}")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    zuva_remake_deb("${package}")
  elseif(package MATCHES "\\.zip$")
    zuva_remake_zip("${package}")
  endif()
endforeach()
