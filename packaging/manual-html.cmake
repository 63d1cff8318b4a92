# Renders the manual page to HTML for the Windows .zip:
#   cmake -DGROFF=... -DMANUAL=... -DOUTPUT=... -DEPOCH=... -DEDITION=... -P manual-html.cmake
# groff dates the page from SOURCE_DATE_EPOCH (EPOCH), and its HTML shows none
# of the .TH line's header and footer, so EDITION (the version and date)
# goes under the title.
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
execute_process(COMMAND "${GROFF}" -mandoc -Thtml "${MANUAL}" OUTPUT_VARIABLE html
                COMMAND_ERROR_IS_FATAL ANY)
string(FIND "${html}" "</h1>\n" title_end)
if(title_end LESS 0)
  message(FATAL_ERROR "groff's HTML has no title")
endif()
math(EXPR title_end "${title_end} + 6")
string(SUBSTRING "${html}" 0 ${title_end} head)
string(SUBSTRING "${html}" ${title_end} -1 tail)
file(WRITE "${OUTPUT}" "${head}<p align=\"center\">${EDITION}</p>\n${tail}")
