# The page is built by Vite into the build folder's page/ (each build folder
# its own, so two builds never write one folder); every file there is compressed
# with brotli into a generated C++ table. Any change to the page's sources
# rebuilds the page and then the table, so the host serves exactly that build.
set(QUILLMET_RENDERER_DIR ${CMAKE_SOURCE_DIR}/renderer)
set(QUILLMET_PAGE_DIST ${CMAKE_BINARY_DIR}/page)
set(QUILLMET_PAGE_STAMP ${CMAKE_BINARY_DIR}/page-build.stamp)
set(QUILLMET_PAGE_TABLE ${CMAKE_BINARY_DIR}/generated/page_asset_data.cpp)

# Every folder of the page's sources, whatever their names (the page's own
# layout may change), but not its packages, its test helpers or its benchmarks.
file(GLOB QUILLMET_PAGE_FOLDERS CONFIGURE_DEPENDS LIST_DIRECTORIES true ${QUILLMET_RENDERER_DIR}/*)
list(FILTER QUILLMET_PAGE_FOLDERS EXCLUDE REGEX "/renderer/(node_modules|test|bench)$")
set(QUILLMET_PAGE_SOURCES)
foreach(folder ${QUILLMET_PAGE_FOLDERS})
    if(IS_DIRECTORY ${folder})
        file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${folder}/*)
        list(APPEND QUILLMET_PAGE_SOURCES ${folder_sources})
    endif()
endforeach()
list(FILTER QUILLMET_PAGE_SOURCES EXCLUDE REGEX "\\.test\\.(ts|tsx)$")
list(APPEND QUILLMET_PAGE_SOURCES
    ${QUILLMET_RENDERER_DIR}/index.html
    ${QUILLMET_RENDERER_DIR}/package-lock.json
    ${QUILLMET_RENDERER_DIR}/vite.config.ts
    ${QUILLMET_RENDERER_DIR}/tailwind.config.js
    ${QUILLMET_RENDERER_DIR}/postcss.config.js)

find_program(NPX_EXECUTABLE npx REQUIRED)
add_custom_command(
    OUTPUT ${QUILLMET_PAGE_STAMP}
    COMMAND ${NPX_EXECUTABLE} --no-install vite build --logLevel warn --outDir ${QUILLMET_PAGE_DIST} --emptyOutDir
    COMMAND ${CMAKE_COMMAND} -E touch ${QUILLMET_PAGE_STAMP}
    WORKING_DIRECTORY ${QUILLMET_RENDERER_DIR}
    DEPENDS ${QUILLMET_PAGE_SOURCES}
    COMMENT "Building the page with Vite"
    VERBATIM)

add_executable(quillmet_embed_assets tools/embed_assets.cpp)
target_link_libraries(quillmet_embed_assets PRIVATE quillmet_warnings PkgConfig::BROTLI_ENC)

add_custom_command(
    OUTPUT ${QUILLMET_PAGE_TABLE}
    COMMAND quillmet_embed_assets ${QUILLMET_PAGE_DIST} ${QUILLMET_PAGE_TABLE}
    DEPENDS quillmet_embed_assets ${QUILLMET_PAGE_STAMP}
    COMMENT "Embedding the page assets"
    VERBATIM)
