# Debian's hardening flags for the release build and the package: what
# `dpkg-buildflags` adds with DEB_BUILD_MAINT_OPTIONS=hardening=+all (stack
# protector, _FORTIFY_SOURCE, format checks, full RELRO, bind-now).
# vortello-find reads files from anywhere, so its build is the one a
# maintainer would make. Only the hardening flags are taken, not Debian's
# -O2 and -g, which would override the build type's own optimisation: they
# are the flags of hardening=+all that hardening=-all lacks. Position
# independent executables are the compiler's default on Debian already.
option(VORTELLO_HARDENING "Build a Release with Debian's hardening flags (needs dpkg-buildflags)" ON)

function(vortello_debian_flags options variable out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${options} DEB_CXXFLAGS_MAINT_APPEND=
                DEB_CPPFLAGS_MAINT_APPEND= DEB_LDFLAGS_MAINT_APPEND= dpkg-buildflags --get ${variable}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed)
    if(failed)
        set(flags "")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${out} "${flags}" PARENT_SCOPE)
endfunction()

function(vortello_hardening_flags variable out)
    vortello_debian_flags(hardening=+all ${variable} with)
    vortello_debian_flags(hardening=-all ${variable} without)
    if(without)
        list(REMOVE_ITEM with ${without})
    endif()
    set(${out} "${with}" PARENT_SCOPE)
endfunction()

set(VORTELLO_HARDENED OFF)
if(VORTELLO_HARDENING AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT VORTELLO_SANITIZE AND NOT VORTELLO_FUZZ)
    find_program(VORTELLO_DPKG_BUILDFLAGS dpkg-buildflags)
    if(VORTELLO_DPKG_BUILDFLAGS)
        vortello_hardening_flags(CPPFLAGS hardening_cpp)
        vortello_hardening_flags(CXXFLAGS hardening_cxx)
        vortello_hardening_flags(LDFLAGS hardening_ld)
        add_compile_options(${hardening_cpp} ${hardening_cxx})
        add_link_options(${hardening_ld})
        set(VORTELLO_HARDENED ON)
        list(JOIN hardening_cpp " " cpp)
        list(JOIN hardening_cxx " " cxx)
        list(JOIN hardening_ld " " ld)
        message(STATUS "Hardening: ${cpp} ${cxx} ${ld}")
    else()
        message(STATUS "Hardening: no dpkg-buildflags, building without Debian's hardening flags")
    endif()
endif()
