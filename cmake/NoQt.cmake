# zandrel_forbid_qt(<target>): the target stays Qt-free. Linking Qt stops the configure, and a
# build step rejects any Qt include in its sources and the headers beside them.
function(zandrel_forbid_qt target)
    zandrel_absolute_sources(${target} srcs)
    set(files)
    foreach(s IN LISTS srcs)
        list(APPEND files ${s})
        string(REGEX REPLACE "\\.cpp$" ".h" h ${s})
        if(EXISTS ${h})
            list(APPEND files ${h})
        endif()
    endforeach()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_noqt.stamp)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DFILES="${files}" -DSTAMP=${stamp}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckNoQt.cmake
        DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckNoQt.cmake
        COMMENT "Checking that ${target} includes no Qt header")
    add_custom_target(${target}_noqt DEPENDS ${stamp})
    add_dependencies(${target} ${target}_noqt)
    get_target_property(libs ${target} LINK_LIBRARIES)
    foreach(l IN LISTS libs)
        if(l MATCHES "^Qt")
            message(FATAL_ERROR "${target} must not link ${l}")
        endif()
    endforeach()
endfunction()
