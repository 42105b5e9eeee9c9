# The Debian package: `cpack -G DEB` in a build tree configured with
# -DCMAKE_INSTALL_PREFIX=/usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vortello)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Zembrava)
set(VORTELLO_PACKAGE_CONTACT "Zembrava <vortello@zembrava.com>" CACHE STRING
    "Maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT "${VORTELLO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find every word made from the letters of another")
set(CPACK_PACKAGE_DESCRIPTION
"VORTELLO lists, sorted, every word of a plain-text dictionary that can be
spelled with the letters of a source word, each letter used at most as often
as it occurs there: full anagrams and shorter words alike. Letters are bytes,
so the test is exact and case-sensitive.
.
The window program, vortello, saves, prints and copies the list and speaks
several languages; vortello-find does the same search on the command line.
Dictionaries for English, German, French, Spanish and Russian, made from
Debian's word lists, come with the package; any other word list can be
chosen.")
if(VORTELLO_WEB_URL)
    set(CPACK_PACKAGE_HOMEPAGE_URL "${VORTELLO_WEB_URL}")
endif()

# The staging install keeps the real prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# Then what only the package gets: see PackageStage.cmake.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStage.cmake)
set(CPACK_VORTELLO_STRIP ${CMAKE_STRIP})
set(CPACK_VORTELLO_PROGRAM_DIR ${VORTELLO_PROGRAM_DIR})
set(CPACK_VORTELLO_LINTIAN_OVERRIDES ${VORTELLO_PACKAGING_DIR}/lintian-overrides)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt libraries and the C++ runtime, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n") # Qt's dialogs in the window's languages
# The dictionaries are built into the package, so no word list is
# needed to run; other word lists are what "Choose Dictionary" is for. The
# desktop needs a way to open the help file. The meanings of words are read
# from Debian's own data where it is installed, never shipped here (the
# data keeps its packages' licences): WordNet for English, and the dictd
# dictionaries of each language of the program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, wordnet-base")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "wordlist, xchm, dict-gcide, dict-freedict-deu-eng, dict-freedict-fra-eng, dict-freedict-spa-eng")

configure_file(${VORTELLO_PACKAGING_DIR}/changelog.in ${VORTELLO_PACKAGING_BINARY_DIR}/changelog @ONLY)
vortello_gzip(${VORTELLO_PACKAGING_BINARY_DIR}/changelog ${VORTELLO_PACKAGING_BINARY_DIR}/changelog.gz)
add_custom_target(vortello_changelog ALL DEPENDS ${VORTELLO_PACKAGING_BINARY_DIR}/changelog.gz)
install(FILES ${VORTELLO_PACKAGING_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
