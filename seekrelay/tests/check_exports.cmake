# Checks the export table of a built library against a list of "ordinal name" lines: the same
# names under the same ordinals, and nothing else. Run as
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<dll> -DEXPECTED=<list> -P check_exports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${LIBRARY} failed (${status})")
endif()

if(NOT dump MATCHES "Ordinal Base ([0-9]+)")
  message(FATAL_ERROR "${LIBRARY} has no export table")
endif()
set(base ${CMAKE_MATCH_1})

# The "[Ordinal/Name Pointer] Table" lists each name with its index into the address table.
# Cut out by position: a regular expression over the whole dump recurses once per line and
# overflows on the import tables of a library that links Qt.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table\n" names_start)
set(names_section "")
if(names_start GREATER_EQUAL 0)
  string(SUBSTRING "${dump}" ${names_start} -1 names_section)
  string(FIND "${names_section}" "\n\n" names_end)
  if(names_end GREATER_EQUAL 0)
    string(SUBSTRING "${names_section}" 0 ${names_end} names_section)
  endif()
  string(APPEND names_section "\n")
endif()
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" entries "${names_section}")
set(actual)
foreach(entry IN LISTS entries)
  string(REGEX MATCH "\\[ *([0-9]+)\\] ([^\n]+)" _ "${entry}")
  math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
  list(APPEND actual "${ordinal} ${CMAKE_MATCH_2}")
endforeach()

# The address table must hold the named exports alone: no entry exported by ordinal only.
if(NOT dump MATCHES "Export Address Table -- Ordinal Base [0-9]+\n(\t\\[[^\n]*\n)+")
  message(FATAL_ERROR "${LIBRARY}: export address table not found")
endif()
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] \\+base" addresses "${CMAKE_MATCH_0}")
list(LENGTH addresses address_count)

file(STRINGS ${EXPECTED} expected REGEX "^[0-9]+ ")
list(SORT actual)
list(SORT expected)
list(LENGTH expected expected_count)
if(NOT actual STREQUAL expected OR NOT address_count EQUAL expected_count)
  string(REPLACE ";" "\n  " actual_text "${actual}")
  message(FATAL_ERROR "${LIBRARY}: exports differ from ${EXPECTED}\n"
    "${address_count} addresses; named exports:\n  ${actual_text}")
endif()
message(STATUS "${LIBRARY}: ${expected_count} exports under their ordinals")
