# Run by CPack on the staged package tree, before it is packed: what
# Debian's tools (dh_strip, dh_lintian) do for a package and what only the
# package needs. CPack's own strip keeps the compiler's .comment and .note
# sections, which no program reads.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(program_dir "${CPACK_VORTELLO_PROGRAM_DIR}")
if(NOT IS_ABSOLUTE "${program_dir}")
    set(program_dir "${CPACK_PACKAGING_INSTALL_PREFIX}/${program_dir}")
endif()
file(GLOB programs "${root}${program_dir}/*")
foreach(program IN LISTS programs)
    if(IS_SYMLINK "${program}" OR IS_DIRECTORY "${program}")
        continue()
    endif()
    file(READ "${program}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_VORTELLO_STRIP}" --remove-section=.comment --remove-section=.note
                                "${program}"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "Could not strip ${program}")
        endif()
    endif()
endforeach()
# (Copied, not installed: an install here would go below DESTDIR, which CPack
# has pointed at this tree already.)
set(overrides "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_VORTELLO_LINTIAN_OVERRIDES}" "${overrides}/vortello")
file(CHMOD "${overrides}/vortello" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
