# Installs the programs into a private folder, what they read into the shared data folder (the
# program folder links to it, so the program still finds everything beside itself), a launcher on
# the PATH, the desktop entry, metainfo, icons, manual pages and the licence, under one
# reverse-DNS id.
set(VANTOREL_APP_ID "example.vantorel.Vantorel")
set(VANTOREL_INSTALL_APPDIR "${CMAKE_INSTALL_LIBEXECDIR}/vantorel" CACHE STRING
    "Where the programs go, relative to the install prefix")
set(VANTOREL_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/vantorel" CACHE STRING
    "Where the programs' read-only files go, relative to the install prefix")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(vantorel_staged "${CMAKE_BINARY_DIR}/install")

install(TARGETS vantorel RUNTIME DESTINATION ${VANTOREL_INSTALL_APPDIR})
if(TARGET nconvert)
    install(TARGETS nconvert RUNTIME DESTINATION ${VANTOREL_INSTALL_APPDIR})
endif()
# Everything else the build put in the program folder (pointer, skin, splash, samples), whoever
# added it, is read-only data.
install(DIRECTORY ${VANTOREL_APP_DIR}/ DESTINATION ${VANTOREL_INSTALL_DATADIR}
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        PATTERN "vantorel" EXCLUDE
        PATTERN "nconvert" EXCLUDE)
# One relative link in the program folder for each of its entries, so the installed tree can
# move as a whole.
file(RELATIVE_PATH vantorel_app_to_data "/${VANTOREL_INSTALL_APPDIR}"
     "/${VANTOREL_INSTALL_DATADIR}")
install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(GLOB entries RELATIVE \"\${root}/${VANTOREL_INSTALL_DATADIR}\"
         \"\${root}/${VANTOREL_INSTALL_DATADIR}/*\")
    foreach(entry IN LISTS entries)
        file(REMOVE_RECURSE \"\${root}/${VANTOREL_INSTALL_APPDIR}/\${entry}\")
        file(CREATE_LINK \"${vantorel_app_to_data}/\${entry}\"
             \"\${root}/${VANTOREL_INSTALL_APPDIR}/\${entry}\" SYMBOLIC)
    endforeach()
")

# The launcher finds the folder relative to itself, so the prefix can move as a whole.
file(RELATIVE_PATH VANTOREL_LAUNCHER_TO_APPDIR "/${CMAKE_INSTALL_BINDIR}"
     "/${VANTOREL_INSTALL_APPDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantorel-launcher.sh.in ${vantorel_staged}/vantorel @ONLY)
install(PROGRAMS ${vantorel_staged}/vantorel DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/vantorel.desktop.in
               ${vantorel_staged}/${VANTOREL_APP_ID}.desktop @ONLY)
install(FILES ${vantorel_staged}/${VANTOREL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantorel.metainfo.xml.in
               ${vantorel_staged}/${VANTOREL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${vantorel_staged}/${VANTOREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/app/icons/vantorel-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${VANTOREL_APP_ID}.png)
endforeach()

# Manual pages, compressed as the desktop's manual reader and Debian expect them.
find_program(VANTOREL_GZIP gzip)
foreach(page vantorel nconvert)
    set(VERSION ${PROJECT_VERSION})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.1 ${vantorel_staged}/${page}.1
                   @ONLY)
    if(VANTOREL_GZIP)
        add_custom_command(OUTPUT ${vantorel_staged}/${page}.1.gz
                           COMMAND ${VANTOREL_GZIP} -9nkf ${vantorel_staged}/${page}.1
                           DEPENDS ${vantorel_staged}/${page}.1 VERBATIM)
        list(APPEND vantorel_manual_pages ${vantorel_staged}/${page}.1.gz)
    else()
        list(APPEND vantorel_manual_pages ${vantorel_staged}/${page}.1)
    endif()
endforeach()
add_custom_target(vantorel_manual_pages ALL DEPENDS ${vantorel_manual_pages})
install(FILES ${vantorel_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A Debian package carries the licence in its own copyright file instead.
option(VANTOREL_DEB_PACKAGE "Lay out the install for a Debian package and set up cpack for it" OFF)
set(VANTOREL_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/vantorel")
if(VANTOREL_DEB_PACKAGE)
    include(${CMAKE_CURRENT_LIST_DIR}/DebPackage.cmake)
else()
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${VANTOREL_INSTALL_DOCDIR})
endif()
