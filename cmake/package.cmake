# The Debian package, made by CPack's DEB generator from what `cmake --install`
# puts in place (`make package` runs it on a release build of its own). Its
# dependencies are read from the program's shared libraries by dpkg-shlibdeps,
# and its description is the AppStream metainfo's, so neither is kept twice.

set(QUILLMET_MAINTAINER "El equipo de Quillmet <equipo@quillmet.app>")

# quillmet_wrap_text(<output variable> <text> <width>): the text's words
# joined again into lines of at most <width> characters, as a Debian
# description wants them.
function(quillmet_wrap_text output text width)
    string(REGEX REPLACE "[ \t\r\n]+" ";" words "${text}")
    set(lines)
    set(line "")
    foreach(word IN LISTS words)
        if(word STREQUAL "")
            continue()
        endif()
        string(LENGTH "${line} ${word}" next_length)
        if(line STREQUAL "")
            set(line "${word}")
        elseif(next_length GREATER width)
            list(APPEND lines "${line}")
            set(line "${word}")
        else()
            set(line "${line} ${word}")
        endif()
    endforeach()
    if(NOT line STREQUAL "")
        list(APPEND lines "${line}")
    endif()
    list(JOIN lines "\n" wrapped)
    set(${output} "${wrapped}" PARENT_SCOPE)
endfunction()

# The summary and the description's paragraphs, taken from the metainfo.
file(READ ${CMAKE_SOURCE_DIR}/resources/app.quillmet.Quillmet.metainfo.xml.in quillmet_metainfo)
string(REGEX MATCH "<summary>([^<]*)</summary>" _ "${quillmet_metainfo}")
set(quillmet_summary "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "<p>[^<]*</p>" quillmet_paragraphs "${quillmet_metainfo}")
if(quillmet_summary STREQUAL "" OR NOT quillmet_paragraphs)
    message(FATAL_ERROR "The metainfo has no <summary> or no <p> paragraphs to describe the package with")
endif()
set(quillmet_description_paragraphs)
foreach(paragraph IN LISTS quillmet_paragraphs)
    string(REGEX REPLACE "</?p>" "" paragraph "${paragraph}")
    quillmet_wrap_text(wrapped "${paragraph}" 72)
    list(APPEND quillmet_description_paragraphs "${wrapped}")
endforeach()
# CPack turns the empty line between paragraphs into the " ." that Debian
# descriptions use.
list(JOIN quillmet_description_paragraphs "\n\n" quillmet_description)

# The package's documents: the copyright file and the changelog, compressed
# as Debian wants them (at most compression, no name or time stamp in the
# gzip header, so two builds of one tree give the same bytes).
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in
    ${CMAKE_BINARY_DIR}/generated/package/changelog @ONLY)
execute_process(
    COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/generated/package/changelog
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/generated/package/changelog.gz
    COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_BINARY_DIR}/generated/package/changelog.gz
    packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "El equipo de Quillmet")
set(CPACK_PACKAGE_CONTACT "${QUILLMET_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${quillmet_summary}")
set(CPACK_PACKAGE_DESCRIPTION "${quillmet_description}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders that the install rules create implicitly get the usual modes
# whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLMET_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The data tab opens the data folder with xdg-open: a command, not a
# library, so dpkg-shlibdeps cannot see it; everything else works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
# The page draws its clocks and other figures in DejaVu Sans Mono: without it
# fontconfig may stand a typewriter face in for the monospace family. A font
# is no library either, so it is named here, with the face of the signs the
# page and the window title show (the daily goal's U+2728, the paused
# clock's U+23F8), which no face installed by default draws.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-noto-color-emoji")
include(CPack)
