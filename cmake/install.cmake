include(GNUInstallDirs)
install(TARGETS quillmet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/app.quillmet.Quillmet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo's release carries the project's version.
configure_file(${CMAKE_SOURCE_DIR}/resources/app.quillmet.Quillmet.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/generated/app.quillmet.Quillmet.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/app.quillmet.Quillmet.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The page's own logo is the scalable icon; the PNGs are drawn from it.
install(FILES renderer/public/quillmet-logo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME app.quillmet.Quillmet.svg)
foreach(size 16 22 24 32 48 64 128 256 512)
    install(FILES resources/icons/${size}x${size}/quillmet.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME app.quillmet.Quillmet.png)
endforeach()
# The manual page, compressed the way Debian installs manual pages: at most
# compression, with no name or time stamp in the gzip header.
configure_file(${CMAKE_SOURCE_DIR}/resources/quillmet.1.in ${CMAKE_BINARY_DIR}/generated/quillmet.1 @ONLY)
execute_process(
    COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/generated/quillmet.1
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/generated/quillmet.1.gz
    COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_BINARY_DIR}/generated/quillmet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
