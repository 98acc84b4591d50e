# Libraries by layer. Sources are globbed per folder so that adding a file
# needs no edit here; each folder is one layer with one job.
macro(quillmet_library name)
    file(GLOB _sources CONFIGURE_DEPENDS ${ARGN})
    # Start-up sits above every layer (it runs the GTK desktop with the
    # embedded page), so it is built into the program itself.
    list(FILTER _sources EXCLUDE REGEX "/src/lib/gtk/app_run\\.cpp$")
    if(NOT _sources)
        # A layer whose folder is still empty builds as an empty library.
        set(_sources ${CMAKE_BINARY_DIR}/generated/empty_${name}.cpp)
        file(WRITE ${_sources} "// empty layer\n")
    endif()
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC quillmet_warnings)
endmacro()

# The layers, lowest first. The shell (src/shell/, src/shell/gtk/) is the
# generic desktop shell: it links nothing of src/lib/ or src/storage/, and
# what those need of files (the atomic replace) lies on its side.

# Portable shell logic: asset lookup, message parsing, permission check,
# the file layer with the atomic replace.
quillmet_library(quillmet_shell ${CMAKE_SOURCE_DIR}/src/shell/*.cpp)
target_link_libraries(quillmet_shell PUBLIC nlohmann_json::nlohmann_json PkgConfig::BROTLI_DEC)

# The compiled-in configuration handed to the shell: identity, windows,
# permission table.
quillmet_library(quillmet_config ${CMAKE_SOURCE_DIR}/config/*.cpp)
target_link_libraries(quillmet_config PUBLIC quillmet_shell)

# The document and its files: no toolkit, no display.
quillmet_library(quillmet_storage ${CMAKE_SOURCE_DIR}/src/storage/*.cpp)
target_link_libraries(quillmet_storage PUBLIC nlohmann_json::nlohmann_json quillmet_shell)

# The program's own logic over the shell's interfaces.
quillmet_library(quillmet_lib ${CMAKE_SOURCE_DIR}/src/lib/*.cpp)
target_link_libraries(quillmet_lib PUBLIC quillmet_config quillmet_shell quillmet_storage
    PkgConfig::ICU Threads::Threads)

# The generated page table.
add_library(quillmet_page_assets STATIC ${QUILLMET_PAGE_TABLE})
target_include_directories(quillmet_page_assets PUBLIC ${CMAKE_SOURCE_DIR}/src)

# GTK, WebKit and the desktop services, in the folders named gtk/ only: the
# shell's backend, then the program's own adapters over it (host services,
# the wiring of its commands and hooks, the tray glue).
quillmet_library(quillmet_shell_gtk ${CMAKE_SOURCE_DIR}/src/shell/gtk/*.cpp)
target_link_libraries(quillmet_shell_gtk PUBLIC quillmet_shell
    PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::GIO PkgConfig::DBUSMENU
    PkgConfig::KEYBINDER PkgConfig::X11 PkgConfig::EPOXY Threads::Threads)
if(QUILLMET_AUTOMATION)
    target_compile_definitions(quillmet_shell_gtk PUBLIC QUILLMET_AUTOMATION=1)
endif()

quillmet_library(quillmet_lib_gtk ${CMAKE_SOURCE_DIR}/src/lib/gtk/*.cpp)
target_link_libraries(quillmet_lib_gtk PUBLIC quillmet_lib quillmet_shell_gtk)

# The window icon, embedded from the committed PNG.
set(QUILLMET_ICON_PNG ${CMAKE_SOURCE_DIR}/resources/icons/256x256/quillmet.png)
set(QUILLMET_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
add_custom_command(
    OUTPUT ${QUILLMET_ICON_SOURCE}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${QUILLMET_ICON_PNG} -DOUTPUT=${QUILLMET_ICON_SOURCE}
        -P ${CMAKE_SOURCE_DIR}/cmake/embed_icon.cmake
    DEPENDS ${QUILLMET_ICON_PNG} ${CMAKE_SOURCE_DIR}/cmake/embed_icon.cmake
    COMMENT "Embedding the window icon"
    VERBATIM)
add_library(quillmet_window_icon STATIC ${QUILLMET_ICON_SOURCE})
target_include_directories(quillmet_window_icon PUBLIC ${CMAKE_SOURCE_DIR}/src)

add_executable(quillmet src/main.cpp src/lib/gtk/app_run.cpp)
target_link_libraries(quillmet PRIVATE quillmet_lib_gtk quillmet_page_assets quillmet_window_icon)
