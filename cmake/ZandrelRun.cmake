# zandrel_add_test(NAME <name> PROGRAM <file.ihx>
#                  [BOARD simulator|virtual|<port>] [CONTROLLER <type>] [BAUD <n>]
#                  [UNTIL <place>...] [EXPECT <expression>...] [PRINT <expression>...]
#                  [MAX_CYCLES <n>] [TIMEOUT <seconds>] [UART_IN <file>] [STIMULI <file>])
# Makes one ctest test of a zandrel-run case: it passes when zandrel-run exits with 0. The
# runner is ZANDREL_RUN, else zandrel-run from the PATH.
if(NOT ZANDREL_RUN)
    find_program(ZANDREL_RUN zandrel-run REQUIRED)
endif()

function(zandrel_add_test)
    cmake_parse_arguments(ARG ""
        "NAME;PROGRAM;BOARD;CONTROLLER;BAUD;MAX_CYCLES;TIMEOUT;UART_IN;STIMULI"
        "UNTIL;EXPECT;PRINT" ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_PROGRAM)
        message(FATAL_ERROR "zandrel_add_test braucht NAME und PROGRAM")
    endif()
    set(command ${ZANDREL_RUN} ${ARG_PROGRAM} --name ${ARG_NAME})
    foreach(option BOARD CONTROLLER BAUD MAX_CYCLES TIMEOUT UART_IN STIMULI)
        if(DEFINED ARG_${option})
            string(TOLOWER ${option} flag)
            string(REPLACE "_" "-" flag ${flag})
            list(APPEND command --${flag} ${ARG_${option}})
        endif()
    endforeach()
    foreach(option UNTIL EXPECT PRINT)
        string(TOLOWER ${option} flag)
        foreach(value IN LISTS ARG_${option})
            list(APPEND command --${flag} ${value})
        endforeach()
    endforeach()
    add_test(NAME ${ARG_NAME} COMMAND ${command})
endfunction()
