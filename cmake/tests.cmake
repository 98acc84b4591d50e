# Unit tests need no display: one binary per folder of tests/unit, linked only
# against the layer it tests. Functional tests run under a private desktop
# (Xvfb, openbox, session bus) that tests/support/with-desktop.sh starts and stops.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

set(QUILLMET_UNIT_LAYERS base:quillmet_base files:quillmet_files storage:quillmet_storage
    shell:quillmet_shell lib:quillmet_lib)
foreach(pair ${QUILLMET_UNIT_LAYERS})
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 folder)
    list(GET pair 1 layer)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/${folder}/*.cpp)
    if(NOT sources)
        continue()
    endif()
    add_executable(unit_${folder} ${sources})
    target_include_directories(unit_${folder} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(unit_${folder} PRIVATE ${layer} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(unit_${folder} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endforeach()
# The shell's tests build their own compressed fixtures, and read the
# program's texts and values for the shell (config/).
if(TARGET unit_shell)
    target_link_libraries(unit_shell PRIVATE PkgConfig::BROTLI_ENC quillmet_config)
endif()

# Functional tests, one binary per group, each under a private desktop of its
# own. The folders mirror src/: tests/functional/shell/gtk/ tests the shell's
# backend, tests/functional/lib/gtk/ the program's adapters over it. The
# shell's tests make two groups: its whole desktops (they start whole
# programs and real desktop services, the portal among them, that would
# otherwise stay on the bus of the others) and its modules one by one. The
# program's group (commands, window events, blocker) reuses the shell's
# harness.
set(QUILLMET_SHELL_TESTS ${CMAKE_SOURCE_DIR}/tests/functional/shell/gtk)
file(GLOB QUILLMET_FUNCTIONAL_TEST_SOURCES CONFIGURE_DEPENDS ${QUILLMET_SHELL_TESTS}/*.cpp)
set(QUILLMET_SHELL_FUNCTIONAL_TEST_SOURCES
    ${QUILLMET_SHELL_TESTS}/desktop_shell_test.cpp
    ${QUILLMET_SHELL_TESTS}/shell_bridge_test.cpp
    ${QUILLMET_SHELL_TESTS}/program_start_test.cpp
    ${QUILLMET_SHELL_TESTS}/shell_support.cpp)
list(REMOVE_ITEM QUILLMET_FUNCTIONAL_TEST_SOURCES ${QUILLMET_SHELL_FUNCTIONAL_TEST_SOURCES})
file(GLOB QUILLMET_PROGRAM_FUNCTIONAL_TEST_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/functional/lib/gtk/*.cpp)
list(APPEND QUILLMET_PROGRAM_FUNCTIONAL_TEST_SOURCES ${QUILLMET_SHELL_TESTS}/shell_support.cpp)

# `layer` is what the group tests: the shell's groups link the shell and its
# configuration alone, so the build itself shows that the shell stands
# without the program's library and storage.
function(quillmet_functional_tests target test_name layer)
    if(NOT ARGN)
        return()
    endif()
    add_executable(${target} ${ARGN})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${layer} quillmet_page_assets
        quillmet_window_icon PkgConfig::BROTLI_ENC GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE QUILLMET_BINARY="$<TARGET_FILE:quillmet>"
        QUILLMET_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_dependencies(${target} quillmet)
    add_test(NAME ${test_name}
        COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-desktop.sh $<TARGET_FILE:${target}>)
    set_tests_properties(${test_name} PROPERTIES LABELS functional TIMEOUT 900)
endfunction()

set(QUILLMET_SHELL_LAYER quillmet_shell_gtk quillmet_config)
quillmet_functional_tests(functional_tests functional "${QUILLMET_SHELL_LAYER}"
    ${QUILLMET_FUNCTIONAL_TEST_SOURCES})
quillmet_functional_tests(functional_shell_tests functional_shell "${QUILLMET_SHELL_LAYER}"
    ${QUILLMET_SHELL_FUNCTIONAL_TEST_SOURCES})
quillmet_functional_tests(functional_program_tests functional_program quillmet_lib_gtk
    ${QUILLMET_PROGRAM_FUNCTIONAL_TEST_SOURCES})
# Which window comes to the front is seen only under a window manager that
# prevents focus stealing: those cases run on a desktop with xfwm4 (and skip
# on the others' openbox).
add_test(NAME functional_in_front
    COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-desktop.sh
        $<TARGET_FILE:functional_program_tests> --gtest_filter=ProgramInFront.*)
set_tests_properties(functional_in_front PROPERTIES LABELS functional TIMEOUT 900
    ENVIRONMENT QUILLMET_WINDOW_MANAGER=xfwm4)

# What a screen reader hears of the shell, on a desktop with the
# accessibility bus; the same binary's other cases run in `functional`.
add_test(NAME functional_accessibility
    COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-accessible-desktop.sh
        $<TARGET_FILE:functional_tests> --gtest_filter=AccessibilityBus.*)
set_tests_properties(functional_accessibility PROPERTIES LABELS functional TIMEOUT 300)

# What `cmake --install` puts in place, checked as a desktop reads it. No
# display needed, so it runs with the unit tests.
add_test(NAME installed_files
    COMMAND ${CMAKE_SOURCE_DIR}/tests/install/check-installed-files.sh ${CMAKE_BINARY_DIR}
        ${PROJECT_VERSION})
set_tests_properties(installed_files PROPERTIES LABELS unit)

# The package's copyright file against what the program is made of: the
# page's runtime packages and the C++ headers the sources include.
find_program(NODE_EXECUTABLE node REQUIRED)
add_test(NAME copyright
    COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/install/check-copyright.mjs
        ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR})
set_tests_properties(copyright PROPERTIES LABELS unit)

# The storage on a real FAT file system through FUSE: the script mounts a
# small image and runs these cases there (no display needed). It skips, with
# its own message, where /dev/fuse is absent.
add_executable(functional_storage_tests ${CMAKE_SOURCE_DIR}/tests/functional/storage/fat_stick_test.cpp)
target_include_directories(functional_storage_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(functional_storage_tests PRIVATE quillmet_storage GTest::gtest GTest::gtest_main)
add_test(NAME functional_storage
    COMMAND ${CMAKE_SOURCE_DIR}/tests/functional/storage/on-fat-stick.sh
        $<TARGET_FILE:functional_storage_tests>)
set_tests_properties(functional_storage PROPERTIES LABELS functional SKIP_RETURN_CODE 77 TIMEOUT 300)
