# Checks that the help names every menu entry and every caption of the
# window as the English interface shows it: the value of each key of
# [Messages] in the language file whose name ends in "Caption", "Choice" or
# "Column", and of the Languages menu's key. A "&" marking a menu's key
# letter is left out ("&&" is one "&"), and so is a colon at the end ("Blank
# tiles:" is written "Blank tiles"); case counts. The pages are read as text:
# tags dropped, the usual entities decoded, any run of white space one space.
# Run as: cmake -DSOURCE_DIR=<help sources> -DLANGUAGE_FILE=<English.ini>
#         -P check_captions.cmake
cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/HelpFiles.cmake)
vortello_help_files(${SOURCE_DIR}/Help.hhp listed)
set(help "")
foreach(file IN LISTS listed)
    if(file MATCHES "\\.html$")
        file(READ ${SOURCE_DIR}/${file} page)
        string(APPEND help " ${page}")
    endif()
endforeach()
string(REGEX REPLACE "<[^>]*>" "" help "${help}")
foreach(entity IN ITEMS "nbsp= " "rarr=→" "gt=>" "lt=<" "quot=\"" "amp=&")
    string(REGEX MATCH "^([a-z]+)=(.*)$" _ "${entity}")
    string(REPLACE "&${CMAKE_MATCH_1};" "${CMAKE_MATCH_2}" help "${help}")
endforeach()
string(REGEX REPLACE "[ \t\r\n]+" " " help "${help}")

file(STRINGS ${LANGUAGE_FILE} lines ENCODING UTF-8)
set(section "")
set(failures "")
set(checked 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^\\[(.*)\\]")
        set(section "${CMAKE_MATCH_1}")
        continue()
    endif()
    if(NOT section STREQUAL "Messages" OR NOT line MATCHES "^([A-Za-z0-9]+)=(.*)$")
        continue()
    endif()
    set(key "${CMAKE_MATCH_1}")
    set(caption "${CMAKE_MATCH_2}")
    if(NOT key MATCHES "(Caption|Choice|Column)$" AND NOT key STREQUAL "Languages")
        continue()
    endif()
    string(REPLACE "&&" "\n" caption "${caption}")
    string(REPLACE "&" "" caption "${caption}")
    string(REPLACE "\n" "&" caption "${caption}")
    string(STRIP "${caption}" caption)
    string(REGEX REPLACE ":$" "" caption "${caption}")
    string(FIND "${help}" "${caption}" at)
    if(at EQUAL -1)
        string(APPEND failures "  ${key}: \"${caption}\"\n")
    endif()
    math(EXPR checked "${checked} + 1")
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "${LANGUAGE_FILE} holds no captions in [Messages]")
endif()
if(failures)
    message(FATAL_ERROR "The help does not mention these captions of ${LANGUAGE_FILE}:\n"
                        "${failures}")
endif()
message(STATUS "The help mentions all ${checked} captions of ${LANGUAGE_FILE}")
