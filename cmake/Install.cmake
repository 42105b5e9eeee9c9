# What `cmake --install` lays out:
#   <prefix>/<program dir>/  vortello, vortello-find and what they read:
#                            Dict_eng.txt, which they look for beside their
#                            real file, and the languages, Help.chm and the
#                            same help as HTML pages in help/, which they look
#                            for in the registered installation folder, i.e.
#                            this one
#   <prefix>/bin/            links to both programs
#   <prefix>/share/...       desktop entry, icons, man pages, copyright
# and the registration of the installation folder in the settings store (see
# InstallLinksAndStore.cmake).
include(GNUInstallDirs)

set(VORTELLO_XDG_CONFIG_DIR /etc/xdg CACHE PATH
    "System configuration folder that receives the installation folder of a system-wide install")
# Where the settings store keeps its file below an XDG configuration folder.
set(VORTELLO_STORE_FILE Zembrava/VORTELLO.reg)

install(TARGETS vortello-find RUNTIME DESTINATION ${VORTELLO_PROGRAM_DIR})
if(TARGET vortello)
    install(TARGETS vortello RUNTIME DESTINATION ${VORTELLO_PROGRAM_DIR})
endif()
install(FILES ${VORTELLO_RUNTIME_DIR}/Dict_eng.txt DESTINATION ${VORTELLO_PROGRAM_DIR})
if(TARGET vortello_help)
    install(FILES ${VORTELLO_RUNTIME_DIR}/Help.chm DESTINATION ${VORTELLO_PROGRAM_DIR})
    install(DIRECTORY ${VORTELLO_RUNTIME_DIR}/help DESTINATION ${VORTELLO_PROGRAM_DIR})
endif()

set(VORTELLO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${VORTELLO_PACKAGING_DIR}/vortello.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Manual pages and the changelog go out compressed, as Debian keeps them;
# -n leaves the time out, so the same sources give the same bytes.
set(VORTELLO_PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)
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

# Dict_eng.txt is made from a word list whose permission notice must travel
# with every copy, so it goes into the copyright file beside our own line.
set(VORTELLO_WORD_LIST_NOTICE /usr/share/doc/wamerican/copyright CACHE FILEPATH
    "Copyright and permission notice of the word list Dict_eng.txt is made from")
set(copyright_holder "Zembrava")
if(VORTELLO_MAKER_LINE)
    set(copyright_holder "${VORTELLO_MAKER_LINE}")
endif()
set(word_list_notice "(The notice of the word list was not found when this was built: ${VORTELLO_WORD_LIST_NOTICE})\n")
if(EXISTS "${VORTELLO_WORD_LIST_NOTICE}")
    file(READ "${VORTELLO_WORD_LIST_NOTICE}" word_list_notice)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY CONTENT
"VORTELLO ${PROJECT_VERSION}
Copyright ${copyright_holder}

Dict_eng.txt, the dictionary installed with the programs, is made from the
word list
    ${VORTELLO_WORD_LIST}
by leaving out its possessive forms ending in 's. The word list's copyright
and permission notice follows.

------------------------------------------------------------------------------

@word_list_notice@")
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
set(VORTELLO_XDG_CONFIG_DIR [[${VORTELLO_XDG_CONFIG_DIR}]])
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
