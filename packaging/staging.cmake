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

# The binary without the compilers' notes, which strip leaves in.
if(CPACK_ZUVA_OBJCOPY)
  file(GLOB binaries "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
  foreach(binary IN LISTS binaries)
    execute_process(COMMAND "${CPACK_ZUVA_OBJCOPY}" --remove-section=.comment "${binary}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
