# What a release is made of besides the version in project(): the newest entry
# of packaging/changelog (which must name that version) gives its date, and
# LICENSE its copyright notice. Sets:
#   ZUVA_RELEASE_DATE   the entry's date as YYYY-MM-DD (the manual page's date)
#   ZUVA_RELEASE_EPOCH  $ENV{SOURCE_DATE_EPOCH} when set, else the entry's time
#                       in seconds since 1970: the time stamp of every file
#                       in the packages, so two builds give the same bytes
#   ZUVA_LICENSE        the whole of LICENSE
#   ZUVA_COPYRIGHT      the holder and years of the copyright notice
#   ZUVA_LICENSE_TEXT   the license text after the notice

set(changelog "${PROJECT_SOURCE_DIR}/packaging/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${changelog}" "${PROJECT_SOURCE_DIR}/LICENSE")

file(STRINGS "${changelog}" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry must be for version "
                      "${PROJECT_VERSION}, not: ${newest}")
endif()

# The entry ends with its trailer line, the first of the file that starts
# with " -- ": " -- NAME <MAIL>  Sat, 12 Dec 2026 12:00:00 +0000".
file(STRINGS "${changelog}" trailer REGEX "^ -- " LIMIT_COUNT 1)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "packaging/changelog: no date in the newest entry's trailer: ${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
list(FIND months ${CMAKE_MATCH_2} month)
set(year ${CMAKE_MATCH_3})
math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
if(month LESS 0)
  message(FATAL_ERROR "packaging/changelog: no month in the newest entry's trailer: ${trailer}")
endif()
math(EXPR month "${month} + 1")
math(EXPR ZUVA_RELEASE_DATE "${year} * 10000 + ${month} * 100 + ${day}")
string(REGEX REPLACE "^(....)(..)(..)$" "\\1-\\2-\\3" ZUVA_RELEASE_DATE "${ZUVA_RELEASE_DATE}")

# Days since 1970-01-01 of a date in the proleptic Gregorian calendar, counted
# in years that start on 1 March, so that the leap day comes last.
if(month LESS_EQUAL 2)
  math(EXPR year "${year} - 1")
  math(EXPR month "${month} + 9")
else()
  math(EXPR month "${month} - 3")
endif()
math(EXPR year_of_era "${year} % 400")
math(EXPR days "(${year} / 400) * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4 \
  - ${year_of_era} / 100 + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ZUVA_RELEASE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  math(EXPR ZUVA_RELEASE_EPOCH "${days} * 86400 + ${seconds} - (${offset})")
endif()

file(READ "${PROJECT_SOURCE_DIR}/LICENSE" ZUVA_LICENSE)
if(NOT ZUVA_LICENSE MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no copyright notice followed by the license text")
endif()
set(ZUVA_COPYRIGHT "${CMAKE_MATCH_1}")
set(ZUVA_LICENSE_TEXT "${CMAKE_MATCH_2}")
