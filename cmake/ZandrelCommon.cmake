# zandrel_add_subfolders(): adds every direct subfolder that has a CMakeLists.txt, so a test
# group or benchmark joins the build by being there.
function(zandrel_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# zandrel_absolute_sources(<target> <var>): the target's sources as absolute paths.
function(zandrel_absolute_sources target var)
    get_target_property(srcs ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(result)
    foreach(s IN LISTS srcs)
        cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir})
        list(APPEND result ${s})
    endforeach()
    set(${var} ${result} PARENT_SCOPE)
endfunction()
