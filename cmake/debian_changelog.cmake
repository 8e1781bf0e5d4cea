# CHANGELOG.md in Debian's changelog format, which lintian reads the packaged changelog as.
# CHANGELOG.md is in keepachangelog's form: "## [Unreleased]" on top for what no version
# holds yet, then one "## [VERSION] - YYYY-MM-DD" per version, each with "### Added",
# "### Changed" or "### Fixed" (or Removed, Deprecated, Security) over "- " items. Each
# item (with the lines indented under it) becomes one "  * " item wrapped to 80 columns;
# the sections' names are dropped, as Debian's format has none. The trailer has the
# maintainer and the heading's date, so the same file always gives the same bytes.
#
# An Unreleased entry with items is written as dch writes one, with UNRELEASED as its
# distribution. Its version is the project's, marked as not released ("4.2.0+unreleased"
# while the project still says the released 4.2.0, "4.3.0~unreleased" once it says 4.3.0),
# and it has no date of its own: its trailer has the day after the newest release, the
# earliest the release can be, so that it sorts after it. An empty Unreleased writes nothing.
#
#   cmake -DCHANGELOG=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=zelkora -DVERSION=4.2.0
#         -DMAINTAINER="Name <address>" -P cmake/debian_changelog.cmake
#
# Included, it only defines zelkora_debian_changelog() for the package's version and
# zelkora_released_epoch() for the package's time.

# Days since 1970-01-01 of a proleptic Gregorian date.
function(zelkora_days_from_civil year month day out)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR shifted "${month} + 9")
  else()
    math(EXPR shifted "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# The RFC 2822 date (midnight UTC) of a day number, and the day number of YYYY-MM-DD.
function(zelkora_debian_date days out)
  set(names Sun Mon Tue Wed Thu Fri Sat)
  math(EXPR weekday "(${days} + 4) % 7")
  list(GET names ${weekday} weekday)
  # Back from the day number to the calendar (the inverse of zelkora_days_from_civil).
  math(EXPR z "${days} + 719468")
  math(EXPR era "${z} / 146097")
  math(EXPR day_of_era "${z} - ${era} * 146097")
  math(EXPR year_of_era
       "(${day_of_era} - ${day_of_era} / 1460 + ${day_of_era} / 36524 - ${day_of_era} / 146096) / 365")
  math(EXPR day_of_year
       "${day_of_era} - (365 * ${year_of_era} + ${year_of_era} / 4 - ${year_of_era} / 100)")
  math(EXPR shifted "(5 * ${day_of_year} + 2) / 153")
  math(EXPR day "${day_of_year} - (153 * ${shifted} + 2) / 5 + 1")
  if(shifted LESS 10)
    math(EXPR month "${shifted} + 3")
  else()
    math(EXPR month "${shifted} - 9")
  endif()
  math(EXPR year "${year_of_era} + ${era} * 400")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} + 1")
  endif()
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month)
  if(day LESS 10)
    set(day 0${day})
  endif()
  set(${out} "${weekday}, ${day} ${month} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# The headings and items of a changelog: TEXT is the Debian changelog and VERSION its first
# entry's version, RELEASED_DAYS the day number of the newest release (all that is worked
# out when the project's version is given as "").
function(zelkora_debian_changelog changelog package maintainer project_version)
  cmake_parse_arguments(PARSE_ARGV 4 ARG "" "TEXT;VERSION;RELEASED_DAYS" "")
  file(READ "${changelog}" text)
  # CMake lists split at ';' and nest in brackets: stand-ins keep them as text.
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "`" "" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text};")

  # Each entry: its version (or "" for Unreleased), its day number and its items, gathered
  # as the Debian text of its items.
  set(entry_count 0)
  set(item "")
  set(in_entry FALSE)
  macro(flush_item)
    string(STRIP "${item}" item)
    if(NOT item STREQUAL "")
      string(REGEX REPLACE "[ \t]+" ";" words "${item}")
      set(line "  *")
      foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(length GREATER 80 AND NOT line STREQUAL "    ")
          string(APPEND entry_${entry_count}_items "${line}\n")
          set(line "    ")
        endif()
        if(line STREQUAL "    ")
          string(APPEND line "${word}")
        else()
          string(APPEND line " ${word}")
        endif()
      endforeach()
      string(APPEND entry_${entry_count}_items "${line}\n")
    endif()
    set(item "")
  endmacro()

  set(heading_form "'## [VERSION] - YYYY-MM-DD' or '## [Unreleased]'")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ")
      flush_item()
      math(EXPR entry_count "${entry_count} + 1")
      set(entry_${entry_count}_items "")
      if(line MATCHES "^## ${open}Unreleased${close}$")
        if(NOT entry_count EQUAL 1)
          message(FATAL_ERROR "${changelog}: '## [Unreleased]' is not the first entry")
        endif()
        set(entry_${entry_count}_version "")
      elseif(line MATCHES
             "^## ${open}([0-9][^ ${close}]*)${close} - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        set(entry_${entry_count}_version ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_2})
        set(month ${CMAKE_MATCH_3})
        set(day ${CMAKE_MATCH_4})
        string(REGEX REPLACE "^0" "" month "${month}")
        string(REGEX REPLACE "^0" "" day "${day}")
        zelkora_days_from_civil(${year} ${month} ${day} entry_${entry_count}_days)
      else()
        string(REPLACE "${open}" "[" line "${line}")
        string(REPLACE "${close}" "]" line "${line}")
        message(FATAL_ERROR "${changelog}: a heading is not ${heading_form}: ${line}")
      endif()
      set(in_entry TRUE)
    elseif(NOT in_entry)
      # The title and the words above the first version.
    elseif(line MATCHES "^### (Added|Changed|Deprecated|Removed|Fixed|Security)$")
      flush_item()
    elseif(line MATCHES "^- (.*)")
      set(first "${CMAKE_MATCH_1}")
      flush_item()
      set(item "${first}")
    elseif(line MATCHES "^[ \t]+(.*)" AND NOT item STREQUAL "")
      string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line STREQUAL "")
      flush_item()
    else()
      message(FATAL_ERROR "${changelog}: a line of an entry is no '- ' item or '### ' "
                          "section: ${line}")
    endif()
  endforeach()
  flush_item()

  # The newest release, which dates an Unreleased entry and names its version.
  set(first_released 1)
  if(entry_count GREATER 0 AND entry_1_version STREQUAL "")
    set(first_released 2)
  endif()
  if(entry_count LESS first_released)
    message(FATAL_ERROR "${changelog} has no ${heading_form} entry with a date")
  endif()
  set(released_version ${entry_${first_released}_version})
  set(released_days ${entry_${first_released}_days})
  if(ARG_RELEASED_DAYS)
    set(${ARG_RELEASED_DAYS} ${released_days} PARENT_SCOPE)
  endif()
  if(project_version STREQUAL "")
    return()
  endif()

  set(result "")
  set(top_version "")
  foreach(index RANGE 1 ${entry_count})
    set(version "${entry_${index}_version}")
    set(distribution unstable)
    set(days ${entry_${index}_days})
    if(version STREQUAL "")
      if(entry_${index}_items STREQUAL "")
        continue()
      endif()
      set(distribution UNRELEASED)
      if(project_version VERSION_GREATER released_version)
        set(version "${project_version}~unreleased")
      elseif(project_version VERSION_EQUAL released_version)
        set(version "${project_version}+unreleased")
      else()
        message(FATAL_ERROR "${changelog}: the project's version ${project_version} is older "
                            "than the newest release, ${released_version}")
      endif()
      math(EXPR days "${released_days} + 1")
    elseif(top_version STREQUAL "" AND NOT version VERSION_EQUAL project_version)
      message(FATAL_ERROR "${changelog}: the newest release is ${version}, but the project "
                          "says ${project_version} and no Unreleased entry has items")
    endif()
    if(top_version STREQUAL "")
      set(top_version ${version})
    else()
      string(APPEND result "\n")
    endif()
    zelkora_debian_date(${days} date)
    string(APPEND result "${package} (${version}) ${distribution}; urgency=medium\n\n"
                         "${entry_${index}_items}\n -- ${maintainer}  ${date}\n")
  endforeach()

  string(REPLACE "${semicolon}" ";" result "${result}")
  string(REPLACE "${open}" "[" result "${result}")
  string(REPLACE "${close}" "]" result "${result}")
  if(ARG_TEXT)
    set(${ARG_TEXT} "${result}" PARENT_SCOPE)
  endif()
  if(ARG_VERSION)
    set(${ARG_VERSION} "${top_version}" PARENT_SCOPE)
  endif()
endfunction()

# The Unix time of the newest release's day, midnight UTC.
function(zelkora_released_epoch changelog out)
  zelkora_debian_changelog("${changelog}" zelkora nobody "" RELEASED_DAYS days)
  math(EXPR epoch "${days} * 86400")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(variable CHANGELOG OUTPUT PACKAGE MAINTAINER VERSION)
    if(NOT DEFINED ${variable})
      message(FATAL_ERROR "debian_changelog.cmake needs -D${variable}=...")
    endif()
  endforeach()
  zelkora_debian_changelog("${CHANGELOG}" "${PACKAGE}" "${MAINTAINER}" "${VERSION}" TEXT text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
