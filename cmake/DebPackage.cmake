# The Debian package, made by cpack from the install: the copyright file and changelog Debian
# asks for, dependencies read off the programs' own libraries, stripped programs.
set(vantorel_deb_files "${PROJECT_SOURCE_DIR}/packaging/deb")
file(STRINGS "${vantorel_deb_files}/changelog" vantorel_changelog_head LIMIT_COUNT 1)
if(NOT vantorel_changelog_head MATCHES "^vantorel \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/deb/changelog starts with '${vantorel_changelog_head}'; "
                        "its first entry must be for version ${PROJECT_VERSION}")
endif()
if(NOT VANTOREL_GZIP)
    message(FATAL_ERROR "gzip is needed to make the Debian package")
endif()
add_custom_command(OUTPUT ${vantorel_staged}/changelog.gz
                   COMMAND ${VANTOREL_GZIP} -9nc ${vantorel_deb_files}/changelog >
                           ${vantorel_staged}/changelog.gz
                   DEPENDS ${vantorel_deb_files}/changelog)
add_custom_target(vantorel_deb_changelog ALL DEPENDS ${vantorel_staged}/changelog.gz)
install(FILES ${vantorel_deb_files}/copyright ${vantorel_staged}/changelog.gz
        DESTINATION ${VANTOREL_INSTALL_DOCDIR})
# A stripped program still carries the compiler's notes; Debian's own tools take them out too.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program vantorel nconvert)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                    --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTOREL_INSTALL_APPDIR}/\${program}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantorel developers <support@vantorel.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vantorel.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make PCX images smaller by reducing their palette")
set(CPACK_PACKAGE_DESCRIPTION
    "Vantorel re-saves PCX image files with fewer palette colours, so that they
take less room. Collect files in a list (with a file dialog, by searching a
folder tree, by dragging files and folders onto it, or from the bundled
samples), pick a palette size from 256 down to 4 colours, and compare every
file's size before and after. The reduced copies are saved as NAME-reduced.EXT
into a folder of your choice; the source files are never changed.
.
The package also holds nconvert, the program's own command-line PCX converter
and colour quantiser.")
include(CPack)
