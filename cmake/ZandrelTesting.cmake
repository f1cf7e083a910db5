include(GoogleTest)

# zandrel_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest executable linked against library targets only, its cases registered
# with CTest under the label "unit" (the sanitizer run selects that label).
function(zandrel_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_LABELS)
        # gtest_discover_tests flattens a list of labels into separate words, so an executable
        # with labels of its own is registered as one test.
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES LABELS "unit;${ARG_LABELS}"
                             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        return()
    endif()
    set(labels unit)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS "${labels}"
        DISCOVERY_TIMEOUT 60)
endfunction()

# zandrel_add_qttest(<name> SOURCES ... LIBS ... [LABELS ...])
# A Qt Test executable on the offscreen platform, label "gui". Every test that runs it gets a
# temporary configuration folder of its own (zandrel_gui_test_runner).
function(zandrel_add_qttest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    zandrel_gui_test_runner(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "gui;${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZANDREL_BIN_DIR=${ZANDREL_RUNTIME_DIR}"
        TIMEOUT 300)
endfunction()

# zandrel_gui_test_runner(<target>)
# Every add_test() that runs <target> runs it through with_temp_config_home.sh: ctest prefixes a
# target's emulator to its test commands, cross-compiling or not.
function(zandrel_gui_test_runner target)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
        "sh;${PROJECT_SOURCE_DIR}/cmake/with_temp_config_home.sh")
endfunction()
