# Runs the medium script on a fake build: a missing file is reported and left out, the
# target fails; once the file is there, the medium is complete.
set(work ${WORK_DIR}/medium_test)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/bin)
set(names mon535.hex k8031.sfr k8032.sfr mon5124.hex mon5148.hex mon5196.hex hinweise.wri
          k80535.sfr zandrel mon5112.hex mon5119.hex mon5157.hex mon5211.hex)
foreach(name IN LISTS names)
    if(NOT name STREQUAL "mon5148.hex")
        file(WRITE ${work}/bin/${name} "${name}")
    endif()
endforeach()
file(WRITE ${work}/bin/zandrel-install "installer")

function(run_medium result_var output_var)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DRUNTIME_DIR=${work}/bin -DMEDIUM_DIR=${work}/medium
                -DINSTALLER=${work}/bin/zandrel-install -P ${MEDIUM_SCRIPT}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(${result_var} ${result} PARENT_SCOPE)
    set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

run_medium(result output)
if(result EQUAL 0)
    message(FATAL_ERROR "an incomplete medium must fail: ${output}")
endif()
if(NOT output MATCHES "mon5148.hex")
    message(FATAL_ERROR "the missing file is not named: ${output}")
endif()
if(EXISTS ${work}/medium/mon5148.hex)
    message(FATAL_ERROR "a missing file was put on the medium")
endif()
foreach(name IN LISTS names ITEMS zandrel-install)
    if(NOT name STREQUAL "mon5148.hex" AND NOT EXISTS ${work}/medium/${name})
        message(FATAL_ERROR "${name} is not on the medium")
    endif()
endforeach()

file(WRITE ${work}/bin/mon5148.hex "mon5148.hex")
run_medium(result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "a complete medium must succeed: ${output}")
endif()
file(READ ${work}/medium/mon5148.hex content)
if(NOT content STREQUAL "mon5148.hex")
    message(FATAL_ERROR "mon5148.hex not copied")
endif()

# A file that vanished from the build also vanishes from the medium.
file(REMOVE ${work}/bin/k8032.sfr)
run_medium(result output)
if(result EQUAL 0 OR EXISTS ${work}/medium/k8032.sfr)
    message(FATAL_ERROR "a stale copy stayed on the medium: ${output}")
endif()
file(REMOVE_RECURSE ${work})
