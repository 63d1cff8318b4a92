# Run by CPack on its staging folder before it packs it.
# The install made the folders there with the modes the umask allowed; a
# package's are 0755.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

# A .deb's Installed-Size, in KiB, counted as dpkg-gencontrol counts it: each
# file's size rounded up to a whole KiB, and one for each folder, the root
# among them. CPack adds up the sizes the file system gives, a folder's
# included (4096 bytes on ext4, less than 100 on tmpfs), so the same files
# would give another figure, and another .deb, on every file system.
# packed.cmake writes this one into the package.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(kibibytes 1)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
      math(EXPR kibibytes "${kibibytes} + 1")
    else()
      file(SIZE "${entry}" size)
      math(EXPR kibibytes "${kibibytes} + (${size} + 1023) / 1024")
    endif()
  endforeach()
  file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/installed-size" "${kibibytes}")
endif()
