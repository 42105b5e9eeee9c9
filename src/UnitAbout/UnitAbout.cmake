# Build settings of the About window, included by the window layer after
# the vortello_gui target exists.
set(VORTELLO_MAKER_LINE "Zembrava, 2026" CACHE STRING
    "Maker and year shown under the version line of the About window")
set(VORTELLO_WEB_URL "https://www.zembrava.com/vortello" CACHE STRING
    "Web page opened by the banner of the About window")

# The values end up inside C string literals.
foreach(var VORTELLO_MAKER_LINE VORTELLO_WEB_URL)
    string(REPLACE "\\" "\\\\" escaped "${${var}}")
    string(REPLACE "\"" "\\\"" escaped "${escaped}")
    set(${var}_C "${escaped}")
endforeach()

set(VORTELLO_ABOUT_GENERATED ${CMAKE_BINARY_DIR}/generated/UnitAbout)
configure_file(${PROJECT_SOURCE_DIR}/src/UnitAbout/UnitAboutConfig.h.in
               ${VORTELLO_ABOUT_GENERATED}/UnitAboutConfig.h @ONLY)
target_include_directories(vortello_gui PRIVATE ${VORTELLO_ABOUT_GENERATED})
