# Benchmarks build in every run (so they cannot rot) and run with `make bench`.
find_package(benchmark REQUIRED)
file(GLOB QUILLMET_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
foreach(source ${QUILLMET_BENCH_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    # The program's own operator new (huge pages for large blocks), so that
    # what is timed allocates as the program does.
    add_executable(${name} ${source} ${CMAKE_SOURCE_DIR}/src/large_blocks.cpp)
    target_link_libraries(${name} PRIVATE quillmet_lib benchmark::benchmark)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endforeach()

# The command round trip in the real webview. It needs a display, so it is no
# `*_bench` that bench/run.sh starts bare: bench/roundtrip.sh runs it under
# the private test desktop.
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/roundtrip.cpp)
    add_executable(roundtrip_webview ${CMAKE_SOURCE_DIR}/bench/roundtrip.cpp
        ${CMAKE_SOURCE_DIR}/tests/functional/lib/gtk/commands_support.cpp
        ${CMAKE_SOURCE_DIR}/tests/functional/shell/gtk/shell_support.cpp)
    target_include_directories(roundtrip_webview PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(roundtrip_webview PRIVATE quillmet_lib_gtk quillmet_page_assets
        quillmet_window_icon PkgConfig::BROTLI_ENC GTest::gtest)
    target_compile_definitions(roundtrip_webview PRIVATE QUILLMET_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The start-up floor that bench/startup-compare.sh sets the program against:
# a bare WebKitGTK window showing a small page the way the program shows its
# own.
add_executable(startup_floor ${CMAKE_SOURCE_DIR}/bench/startup/gtk/floor.cpp)
target_link_libraries(startup_floor PRIVATE PkgConfig::GTK PkgConfig::WEBKIT)
