# What `cmake --install` lays out:
#   <prefix>/<program dir>/  vortello, vortello-find and what they read:
#                            the dictionaries Dict_*.txt, which they look for
#                            beside their real file, and the languages,
#                            Help.chm and the same help as HTML pages in
#                            help/, which they look for in the registered
#                            installation folder, else in their own, i.e.
#                            this one
#   <prefix>/bin/            links to both programs
#   <prefix>/share/...       desktop entry, AppStream metadata, icons, man
#                            pages, copyright
# and, for an install into the user's home, the registration of the
# installation folder in the user's settings store (see
# InstallLinksAndStore.cmake); any other install leaves the programs to use
# their own folder.
include(GNUInstallDirs)

# Where the settings store keeps its file below an XDG configuration folder.
set(VORTELLO_STORE_FILE Zembrava/VORTELLO.reg)

install(TARGETS vortello-find RUNTIME DESTINATION ${VORTELLO_PROGRAM_DIR})
if(TARGET vortello)
    install(TARGETS vortello RUNTIME DESTINATION ${VORTELLO_PROGRAM_DIR})
endif()
install(FILES ${VORTELLO_DICTIONARY_FILES} DESTINATION ${VORTELLO_PROGRAM_DIR})
if(TARGET vortello_help)
    install(FILES ${VORTELLO_RUNTIME_DIR}/Help.chm DESTINATION ${VORTELLO_PROGRAM_DIR})
    install(DIRECTORY ${VORTELLO_RUNTIME_DIR}/help DESTINATION ${VORTELLO_PROGRAM_DIR})
endif()

set(VORTELLO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${VORTELLO_PACKAGING_DIR}/vortello.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(VORTELLO_PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)
# What software centres list: the window program, through its desktop entry.
set(VORTELLO_APPSTREAM_ID com.zembrava.vortello)
if(TARGET vortello)
    configure_file(${VORTELLO_PACKAGING_DIR}/${VORTELLO_APPSTREAM_ID}.metainfo.xml.in
                   ${VORTELLO_PACKAGING_BINARY_DIR}/${VORTELLO_APPSTREAM_ID}.metainfo.xml @ONLY)
    install(FILES ${VORTELLO_PACKAGING_BINARY_DIR}/${VORTELLO_APPSTREAM_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Manual pages and the changelog go out compressed, as Debian keeps them;
# -n leaves the time out, so the same sources give the same bytes.
function(vortello_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${source} ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()
set(man_pages)
foreach(page vortello.1 vortello-find.1)
    # The pages name the version of the project.
    configure_file(${VORTELLO_PACKAGING_DIR}/${page}.in ${VORTELLO_PACKAGING_BINARY_DIR}/${page} @ONLY)
    vortello_gzip(${VORTELLO_PACKAGING_BINARY_DIR}/${page} ${VORTELLO_PACKAGING_BINARY_DIR}/${page}.gz)
    list(APPEND man_pages ${VORTELLO_PACKAGING_BINARY_DIR}/${page}.gz)
endforeach()
add_custom_target(vortello_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file, in Debian's machine-readable format: the project's own
# files under the MIT licence of LICENSE, and each dictionary under the
# notice of the word list it is made from, which must travel with every copy.
# A text as the lines of a field's continuation: each indented by one space,
# an empty one written " ." as the format wants.
function(vortello_copyright_lines text out)
    string(REPLACE "\r" "" text "${text}")
    string(REGEX REPLACE "[ \t\n]+$" "" text "${text}")
    string(REPLACE "\n" "\n " text "${text}")
    # Twice, as neighbouring empty lines share the line break between them.
    foreach(_ 1 2)
        string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" text "${text}")
    endforeach()
    set(${out} " ${text}" PARENT_SCOPE)
endfunction()
file(READ ${PROJECT_SOURCE_DIR}/LICENSE mit_text)
# The licence's own text, without its title and copyright line.
string(REGEX REPLACE "^.*\nPermission is" "Permission is" mit_text "${mit_text}")
vortello_copyright_lines("${mit_text}" mit_text)
# One stanza per dictionary, each with a licence of its own name holding the
# whole notice of its word list.
set(dictionary_stanzas "")
foreach(code IN LISTS VORTELLO_DICTIONARIES)
    vortello_dictionary_sources(${code} list notice_file)
    set(notice "The notice of the word list was not found when this was built: ${notice_file}")
    if(EXISTS "${notice_file}")
        file(READ "${notice_file}" notice)
    endif()
    vortello_copyright_lines("${notice}" notice)
    string(APPEND dictionary_stanzas "Files: Dict_${code}.txt
Copyright: the holders named in the word list's notice below
License: word-list-notice-${code}
${notice}
Comment: Dict_${code}.txt, a dictionary installed with the programs, is made
 when the package is built from the word list
 ${list}
 ${VORTELLO_DICTIONARY_${code}_MADE}

")
endforeach()
set(notice "The notice of the scowl word lists was not found when this was built: ${VORTELLO_SCOWL_NOTICE}")
if(EXISTS "${VORTELLO_SCOWL_NOTICE}")
    file(READ "${VORTELLO_SCOWL_NOTICE}" notice)
endif()
vortello_copyright_lines("${notice}" notice)
string(APPEND dictionary_stanzas "Files: Dict_eng.common
Copyright: the holders named in the notice of the scowl word lists below
License: word-list-notice-scowl
${notice}
Comment: Dict_eng.common, how common each word of Dict_eng.txt is, is made
 when the package is built from the scowl word lists in
 ${VORTELLO_SCOWL_DIR}
 as the size of the smallest list that holds each word.

")
set(copyright_source "")
if(VORTELLO_WEB_URL)
    set(copyright_source "Source: ${VORTELLO_WEB_URL}\n")
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: VORTELLO
@copyright_source@
Files: *
Copyright: 2026 The VORTELLO developers
License: Expat

@dictionary_stanzas@License: Expat
Comment: The MIT licence (SPDX: MIT), as LICENSE in the source holds it.
@mit_text@
")
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# res/icons/<size>/vortello.png -> hicolor/<size>x<size>/apps/vortello.png
file(GLOB vortello_icon_sizes RELATIVE ${PROJECT_SOURCE_DIR}/res/icons
     ${PROJECT_SOURCE_DIR}/res/icons/*/vortello.png)
foreach(icon IN LISTS vortello_icon_sizes)
    get_filename_component(size ${icon} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/res/icons/${icon}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
if(EXISTS ${PROJECT_SOURCE_DIR}/res/icons/vortello.svg)
    install(FILES ${PROJECT_SOURCE_DIR}/res/icons/vortello.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The links and the store entry depend on the prefix chosen at install time
# (`cmake --install --prefix`), so they are worked out then.
set(vortello_link_targets vortello-find)
if(TARGET vortello)
    list(PREPEND vortello_link_targets vortello)
endif()
install(CODE "
set(VORTELLO_PROGRAM_DIR [[${VORTELLO_PROGRAM_DIR}]])
set(VORTELLO_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
set(VORTELLO_LINKS [[${vortello_link_targets}]])
set(VORTELLO_STORE_FILE [[${VORTELLO_STORE_FILE}]])
set(VORTELLO_STORE_TOOL [[$<TARGET_FILE:vortello-store>]])
include([[${CMAKE_CURRENT_LIST_DIR}/InstallLinksAndStore.cmake]])
")

if(BUILD_TESTING)
    add_test(NAME install_store_file
        COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/store_file_test.sh
                $<TARGET_FILE:vortello-store>)
    add_test(NAME install_tree
        COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/install_tree_test.sh
                ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${VORTELLO_BUILD_GUI})
    # Both set HOME and the XDG folders to temporary ones themselves; this is
    # a second fence for anything they start.
    set_tests_properties(install_store_file install_tree PROPERTIES
        ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/.config;XDG_CONFIG_DIRS=${CMAKE_BINARY_DIR}/test-xdg")
endif()
