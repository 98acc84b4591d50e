# Unit tests need no display; functional tests run under a private desktop
# (Xvfb, openbox, session bus) that tests/support/with-desktop.sh starts and stops.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB_RECURSE QUILLMET_UNIT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
file(GLOB QUILLMET_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_executable(quillmet_unit_tests ${QUILLMET_UNIT_TEST_SOURCES} ${QUILLMET_TEST_SUPPORT_SOURCES})
target_include_directories(quillmet_unit_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(quillmet_unit_tests PRIVATE quillmet_lib GTest::gtest GTest::gmock GTest::gtest_main)
gtest_discover_tests(quillmet_unit_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

file(GLOB_RECURSE QUILLMET_FUNCTIONAL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/functional/*.cpp)
if(QUILLMET_FUNCTIONAL_TEST_SOURCES)
    add_executable(quillmet_functional_tests ${QUILLMET_FUNCTIONAL_TEST_SOURCES} ${QUILLMET_TEST_SUPPORT_SOURCES})
    target_include_directories(quillmet_functional_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(quillmet_functional_tests PRIVATE quillmet_shell_gtk quillmet_page_assets
        GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(quillmet_functional_tests PRIVATE
        QUILLMET_BINARY="$<TARGET_FILE:quillmet>")
    add_dependencies(quillmet_functional_tests quillmet)
    add_test(NAME functional
        COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-desktop.sh $<TARGET_FILE:quillmet_functional_tests>)
    set_tests_properties(functional PROPERTIES LABELS functional TIMEOUT 900)
endif()
