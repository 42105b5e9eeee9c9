# Run by `cmake --install` (and by CPack's staging install) after the files
# are in place; the variables come from Install.cmake. Works with the prefix
# of this install run, which `--prefix` may have changed since configuring.

foreach(var VORTELLO_PROGRAM_DIR VORTELLO_BINDIR)
    if(IS_ABSOLUTE "${${var}}")
        set(path "${${var}}")
    else()
        set(path "${CMAKE_INSTALL_PREFIX}/${${var}}")
    endif()
    cmake_path(NORMAL_PATH path)
    string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
    set(${var}_ABS "${path}")
endforeach()
set(destdir "$ENV{DESTDIR}")

# Relative links, so a staged tree (DESTDIR, a package) stays valid once moved
# to its real place. The programs resolve the link to find their own folder.
file(MAKE_DIRECTORY "${destdir}${VORTELLO_BINDIR_ABS}")
file(RELATIVE_PATH link_to_programs "${VORTELLO_BINDIR_ABS}" "${VORTELLO_PROGRAM_DIR_ABS}")
foreach(program IN LISTS VORTELLO_LINKS)
    set(link "${destdir}${VORTELLO_BINDIR_ABS}/${program}")
    message(STATUS "Installing: ${link} -> ${link_to_programs}/${program}")
    file(CREATE_LINK "${link_to_programs}/${program}" "${link}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
endforeach()

# An install inside the user's home (e.g. ~/.local) registers its folder in
# the user's own store, where GetInstallDir looks first, so that it wins over
# an older registration there. Any other install registers nothing: the
# programs fall back to their own folder, and nothing outside the prefix
# (no file in /etc) is written. A staged install (DESTDIR) never writes
# outside its staging folder.
set(home "$ENV{HOME}")
set(per_user FALSE)
if(destdir STREQUAL "" AND IS_ABSOLUTE "${home}" AND NOT home STREQUAL "/")
    cmake_path(IS_PREFIX home "${VORTELLO_PROGRAM_DIR_ABS}" NORMALIZE per_user)
endif()
if(NOT per_user)
    return()
endif()
set(config_home "$ENV{XDG_CONFIG_HOME}")
if(NOT IS_ABSOLUTE "${config_home}")
    set(config_home "${home}/.config")
endif()
set(store "${config_home}/${VORTELLO_STORE_FILE}")
message(STATUS "Registering: InstallDir=${VORTELLO_PROGRAM_DIR_ABS} in ${store}")
# The store is changed by the program's own store code (vortello-store, built
# beside the programs), so the installation writes exactly what the program
# reads: the same names, encodings and line rules, the same lock, the same
# atomic replacement.
if(NOT EXISTS "${VORTELLO_STORE_TOOL}")
    message(FATAL_ERROR "${VORTELLO_STORE_TOOL} is missing: build the project before installing it.")
endif()
execute_process(
    COMMAND "${VORTELLO_STORE_TOOL}" set-string "${store}" InstallDir "${VORTELLO_PROGRAM_DIR_ABS}"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "Could not register the installation folder in ${store}")
endif()
