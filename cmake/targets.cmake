# Libraries by layer, one per folder. Sources are globbed per folder so that
# adding a file needs no edit here.
#
# The arrows between layers are enforced by the build: a layer does not get
# the source tree as its include path, but a folder of its own under the
# build tree holding one link per source folder it may include (SEES). An
# `#include "storage/..."` in the shell therefore fails to compile. A layer's
# include folder is PUBLIC, so a layer above sees what the layers below it
# see, and never the other way round.
function(quillmet_layer_includes name)
    set(root ${CMAKE_BINARY_DIR}/layers/${name})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(folder ${ARGN})
        if(folder STREQUAL "config")
            set(target_folder ${CMAKE_SOURCE_DIR}/config)
        else()
            set(target_folder ${CMAKE_SOURCE_DIR}/src/${folder})
        endif()
        file(CREATE_LINK ${target_folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    target_include_directories(${name} PUBLIC ${root})
endfunction()

# quillmet_library(<name> SOURCES <globs>... SEES <folders>...)
function(quillmet_library name)
    cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "SOURCES;SEES")
    file(GLOB _sources CONFIGURE_DEPENDS ${LAYER_SOURCES})
    # Start-up sits above every layer (it runs the GTK desktop with the
    # embedded page), so it is built into the program itself.
    list(FILTER _sources EXCLUDE REGEX "/src/lib/gtk/app_run\\.cpp$")
    if(NOT _sources)
        # A layer whose folder is still empty builds as an empty library.
        set(_sources ${CMAKE_BINARY_DIR}/generated/empty_${name}.cpp)
        file(WRITE ${_sources} "// empty layer\n")
    endif()
    add_library(${name} STATIC ${_sources})
    quillmet_layer_includes(${name} ${LAYER_SEES})
    target_link_libraries(${name} PUBLIC quillmet_warnings)
endfunction()

# The layers, lowest first:
#
#   base  <-  files  <-  shell  <-  config  <-  lib
#                  ^                              |
#                  +--------  storage  <----------+
#
# The shell (src/shell/, src/shell/gtk/) is the generic desktop shell: it
# sees base/ and files/ below it and nothing of config/, storage/ or lib/.

# The words every layer speaks: Result and Error, the system's error text,
# the JSON nesting guard.
quillmet_library(quillmet_base SOURCES ${CMAKE_SOURCE_DIR}/src/base/*.cpp SEES base)

# The file system seam and the atomic replace, used by the shell and storage.
quillmet_library(quillmet_files SOURCES ${CMAKE_SOURCE_DIR}/src/files/*.cpp SEES base files)
target_link_libraries(quillmet_files PUBLIC quillmet_base)

# Portable shell logic: asset lookup, message parsing, permission check.
quillmet_library(quillmet_shell SOURCES ${CMAKE_SOURCE_DIR}/src/shell/*.cpp SEES base files shell)
target_link_libraries(quillmet_shell PUBLIC quillmet_files nlohmann_json::nlohmann_json
    PkgConfig::BROTLI_DEC PkgConfig::ZLIB Threads::Threads)

# The compiled-in configuration handed to the shell: identity, windows,
# permission table, texts.
quillmet_library(quillmet_config SOURCES ${CMAKE_SOURCE_DIR}/config/*.cpp
    SEES base files shell config)
target_link_libraries(quillmet_config PUBLIC quillmet_shell)
# The version is written once, in project() of CMakeLists.txt; its header is
# generated beside the layer's own include folder, so it is seen exactly
# where config/ is.
configure_file(${CMAKE_SOURCE_DIR}/config/app_version.hpp.in
    ${CMAKE_BINARY_DIR}/generated/version/config/app_version.hpp @ONLY)
target_include_directories(quillmet_config PUBLIC ${CMAKE_BINARY_DIR}/generated/version)

# The document and its files: no toolkit, no display, no shell.
quillmet_library(quillmet_storage SOURCES ${CMAKE_SOURCE_DIR}/src/storage/*.cpp
    SEES base files storage)
target_link_libraries(quillmet_storage PUBLIC quillmet_files nlohmann_json::nlohmann_json
    PRIVATE PkgConfig::SIMDJSON PkgConfig::DEFLATE)

# The program's own logic over the shell's interfaces.
quillmet_library(quillmet_lib SOURCES ${CMAKE_SOURCE_DIR}/src/lib/*.cpp
    SEES base files shell config storage lib)
target_link_libraries(quillmet_lib PUBLIC quillmet_config quillmet_shell quillmet_storage
    PkgConfig::ICU Threads::Threads)

# The generated page table.
add_library(quillmet_page_assets STATIC ${QUILLMET_PAGE_TABLE})
quillmet_layer_includes(quillmet_page_assets base files shell)

# GTK, WebKit and the desktop services, in the folders named gtk/ only: the
# shell's backend, then the program's own adapters over it (host services,
# the wiring of its commands and hooks, the tray glue).
quillmet_library(quillmet_shell_gtk SOURCES ${CMAKE_SOURCE_DIR}/src/shell/gtk/*.cpp
    SEES base files shell)
target_link_libraries(quillmet_shell_gtk PUBLIC quillmet_shell
    PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::GIO PkgConfig::DBUSMENU
    PkgConfig::KEYBINDER PkgConfig::X11 PkgConfig::SM PkgConfig::EPOXY Threads::Threads)
if(QUILLMET_AUTOMATION)
    target_compile_definitions(quillmet_shell_gtk PUBLIC QUILLMET_AUTOMATION=1)
endif()

quillmet_library(quillmet_lib_gtk SOURCES ${CMAKE_SOURCE_DIR}/src/lib/gtk/*.cpp
    SEES base files shell config storage lib)
target_link_libraries(quillmet_lib_gtk PUBLIC quillmet_lib quillmet_shell_gtk)

# The window icon, embedded from the committed PNGs: the large one and the
# sizes drawn for panels and title bars.
set(QUILLMET_ICON_PNG ${CMAKE_SOURCE_DIR}/resources/icons/256x256/quillmet.png)
set(QUILLMET_SMALL_ICON_PNGS "")
foreach(size 16 22 24 32 48)
    list(APPEND QUILLMET_SMALL_ICON_PNGS ${CMAKE_SOURCE_DIR}/resources/icons/${size}x${size}/quillmet.png)
endforeach()
string(REPLACE ";" "|" QUILLMET_SMALL_ICON_ARGUMENT "${QUILLMET_SMALL_ICON_PNGS}")
set(QUILLMET_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
add_custom_command(
    OUTPUT ${QUILLMET_ICON_SOURCE}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${QUILLMET_ICON_PNG} -DSMALL=${QUILLMET_SMALL_ICON_ARGUMENT}
        -DOUTPUT=${QUILLMET_ICON_SOURCE} -P ${CMAKE_SOURCE_DIR}/cmake/embed_icon.cmake
    DEPENDS ${QUILLMET_ICON_PNG} ${QUILLMET_SMALL_ICON_PNGS} ${CMAKE_SOURCE_DIR}/cmake/embed_icon.cmake
    COMMENT "Embedding the window icon"
    VERBATIM)
add_library(quillmet_window_icon STATIC ${QUILLMET_ICON_SOURCE})
quillmet_layer_includes(quillmet_window_icon base files shell)

add_executable(quillmet src/main.cpp src/large_blocks.cpp src/lib/gtk/app_run.cpp)
target_link_libraries(quillmet PRIVATE quillmet_lib_gtk quillmet_page_assets quillmet_window_icon)
