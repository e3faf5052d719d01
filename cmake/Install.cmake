# Installs the application folder as the build lays it out (the program finds everything beside
# itself), a launcher on the PATH, the desktop entry, metainfo and icons under one reverse-DNS id.
set(VANTOREL_APP_ID "example.vantorel.Vantorel")
set(VANTOREL_INSTALL_APPDIR "${CMAKE_INSTALL_LIBDIR}/vantorel" CACHE STRING
    "Where the application folder goes, relative to the install prefix")

install(TARGETS vantorel RUNTIME DESTINATION ${VANTOREL_INSTALL_APPDIR})
if(TARGET nconvert)
    install(TARGETS nconvert RUNTIME DESTINATION ${VANTOREL_INSTALL_APPDIR})
endif()
# Everything else the build put in the folder (pointer, skin, splash, samples), whoever added it.
install(DIRECTORY ${VANTOREL_APP_DIR}/ DESTINATION ${VANTOREL_INSTALL_APPDIR}
        USE_SOURCE_PERMISSIONS
        PATTERN "vantorel" EXCLUDE
        PATTERN "nconvert" EXCLUDE)

# The launcher finds the folder relative to itself, so the prefix can move as a whole.
file(RELATIVE_PATH VANTOREL_LAUNCHER_TO_APPDIR "/${CMAKE_INSTALL_BINDIR}"
     "/${VANTOREL_INSTALL_APPDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantorel-launcher.sh.in
               ${CMAKE_BINARY_DIR}/install/vantorel @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/vantorel DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/vantorel.desktop.in
               ${CMAKE_BINARY_DIR}/install/${VANTOREL_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/${VANTOREL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantorel.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/install/${VANTOREL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/${VANTOREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/app/icons/vantorel-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${VANTOREL_APP_ID}.png)
endforeach()
