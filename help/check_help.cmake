# Checks the help: every page is in the project, every link leads to a file
# of the project, and the compiled Help.chm is an ITSF file whose directory
# names every file of the project.
# Run as: cmake -DSOURCE_DIR=<help sources> -DCHM=<Help.chm> -P check_help.cmake
cmake_minimum_required(VERSION 3.22)

set(failures "")
macro(fail text)
    string(APPEND failures "  ${text}\n")
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/HelpFiles.cmake)
vortello_help_files(${SOURCE_DIR}/Help.hhp listed)
foreach(file IN LISTS listed)
    if(NOT EXISTS ${SOURCE_DIR}/${file})
        fail("Help.hhp lists ${file}, which does not exist")
    endif()
endforeach()

file(GLOB pages RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.html ${SOURCE_DIR}/*.css)
foreach(page IN LISTS pages)
    if(NOT page IN_LIST listed)
        fail("${page} is missing from the [FILES] of Help.hhp")
    endif()
endforeach()

# Local links: href="..." and src="..." in the pages, value="x.html" in the
# contents and index.
foreach(source IN LISTS pages ITEMS toc.hhc index.hhk)
    file(READ ${SOURCE_DIR}/${source} text)
    string(REGEX MATCHALL "(href|src|value)=\"[^\"#:]+\\.(html|css|png)[^\"]*\"" links "${text}")
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^[a-z]+=\"([^\"#]*).*$" "\\1" target "${link}")
        if(NOT target IN_LIST listed)
            fail("${source} links to ${target}, which is not part of the help")
        endif()
    endforeach()
endforeach()

if(NOT EXISTS ${CHM})
    fail("${CHM} was not built")
else()
    file(READ ${CHM} chm HEX)
    string(SUBSTRING "${chm}" 0 8 magic)
    if(NOT magic STREQUAL "49545346") # "ITSF"
        fail("${CHM} is not a compiled help file (no ITSF header)")
    endif()
    # The directory chunks keep the names uncompressed.
    foreach(name IN LISTS listed)
        string(HEX "/${name}" hexname)
        string(FIND "${chm}" "${hexname}" at)
        if(at EQUAL -1)
            fail("${CHM} does not contain ${name}")
        endif()
    endforeach()
endif()

if(failures)
    message(FATAL_ERROR "The help is incomplete:\n${failures}")
endif()
list(LENGTH listed count)
message(STATUS "Help.chm holds all ${count} files of the help")
