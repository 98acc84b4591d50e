# Unit tests need no display: one binary per folder of tests/unit, linked only
# against the layer it tests. Functional tests run under a private desktop
# (Xvfb, openbox, session bus) that tests/support/with-desktop.sh starts and stops.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

set(QUILLMET_UNIT_LAYERS storage:quillmet_storage shell:quillmet_shell lib:quillmet_lib)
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
# The shell's tests build their own compressed fixtures.
if(TARGET unit_shell)
    target_link_libraries(unit_shell PRIVATE PkgConfig::BROTLI_ENC)
endif()

file(GLOB_RECURSE QUILLMET_FUNCTIONAL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/functional/*.cpp)
if(QUILLMET_FUNCTIONAL_TEST_SOURCES)
    add_executable(functional_tests ${QUILLMET_FUNCTIONAL_TEST_SOURCES})
    target_include_directories(functional_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(functional_tests PRIVATE quillmet_shell_gtk quillmet_page_assets
        quillmet_window_icon PkgConfig::BROTLI_ENC GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(functional_tests PRIVATE
        QUILLMET_BINARY="$<TARGET_FILE:quillmet>")
    add_dependencies(functional_tests quillmet)
    add_test(NAME functional
        COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-desktop.sh $<TARGET_FILE:functional_tests>)
    set_tests_properties(functional PROPERTIES LABELS functional TIMEOUT 900)
endif()
