# Renders the manual page to HTML for the Windows .zip:
#   cmake -DGROFF=... -DMANUAL=... -DOUTPUT=... -DEPOCH=... -DEDITION=... -P manual-html.cmake
# groff dates the page from SOURCE_DATE_EPOCH (EPOCH), and its HTML shows none
# of the .TH line's header and footer, so EDITION (the version and date)
# goes under the title. The WINDOWS section, what a Windows user does first,
# comes first, in the contents and in the text.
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

# groff's page: the contents (one link per section, then <hr>), each section
# from its <h2>, and a closing <hr>.
set(link "<a href=\"#WINDOWS\">WINDOWS</a><br>\n")
string(FIND "${tail}" "${link}" link_at)
string(FIND "${tail}" "<a href=\"#NAME\">" contents_at)
string(FIND "${tail}" "<h2>WINDOWS\n" section_at)
string(FIND "${tail}" "<hr>\n" end_at REVERSE)
string(FIND "${tail}" "<hr>\n" first_hr)
if(link_at LESS 0 OR contents_at LESS 0 OR section_at LESS 0 OR NOT end_at GREATER section_at
   OR NOT first_hr LESS section_at)
  message(FATAL_ERROR "groff's HTML has no WINDOWS section, or not in its contents")
endif()
math(EXPR section_length "${end_at} - ${section_at}")
string(SUBSTRING "${tail}" ${section_at} ${section_length} section)
string(REPLACE "${section}" "" tail "${tail}")
string(REPLACE "${link}" "" tail "${tail}")
string(REPLACE "<a href=\"#NAME\">" "${link}<a href=\"#NAME\">" tail "${tail}")
string(FIND "${tail}" "<hr>\n" first_hr)
math(EXPR first_hr "${first_hr} + 5")
string(SUBSTRING "${tail}" 0 ${first_hr} contents)
string(SUBSTRING "${tail}" ${first_hr} -1 sections)
file(WRITE "${OUTPUT}" "${head}<p align=\"center\">${EDITION}</p>\n${contents}\n\n${section}${sections}")
