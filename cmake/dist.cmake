# The source package of the commit checked out, made by git archive (the dist
# target runs it at build time, when HEAD is what it is then):
#   cmake -DGIT=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -DNAME=... -DVERSION=... -P dist.cmake
# The release's commit is the one tagged vVERSION: its tarball is
# NAME-VERSION.tar.gz. Any other commit's is NAME-VERSION-gCOMMIT.tar.gz (the
# commit's first 12 hexadecimal digits), so two commits never give two
# different tarballs of one name. The files' modes are git's less the write
# bits of group and others (git's own default leaves the group's).
foreach(variable GIT SOURCE_DIR OUTPUT_DIR NAME VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "dist.cmake: -D${variable}=... is missing")
  endif()
endforeach()

execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --verify HEAD
                OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse -q --verify "refs/tags/v${VERSION}^{commit}"
                OUTPUT_VARIABLE release OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE no_tag)
if(no_tag EQUAL 0 AND release STREQUAL head)
  set(base "${NAME}-${VERSION}")
else()
  string(SUBSTRING "${head}" 0 12 commit)
  set(base "${NAME}-${VERSION}-g${commit}")
endif()

execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" -c tar.umask=0022 archive --format=tar.gz
                        "--prefix=${base}/" -o "${OUTPUT_DIR}/${base}.tar.gz" "${head}"
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Source package: ${OUTPUT_DIR}/${base}.tar.gz")
