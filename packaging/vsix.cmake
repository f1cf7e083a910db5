# The editor extension as an installable file: editors/vscode with the project's version and
# licence, packed by npm's @vscode/vsce into <build>/packaging/zandrel-debug.vsix and installed
# into the program directory. Without vsce (scripts/deps.sh installs it from the npm registry)
# the step is left out with a message; everything else builds as before.
find_program(ZANDREL_VSCE vsce)
if(NOT ZANDREL_VSCE)
    message(STATUS "zandrel-debug.vsix is left out: no vsce (npm's @vscode/vsce) on PATH; "
                   "scripts/deps.sh installs it where the npm registry can be reached")
    return()
endif()

# VS Code wants a version of three numbers: 1.0 is 1.0.0, a snapshot 1.0.0+git...
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)(\\.[0-9]+)?(.*)$" parts "${ZANDREL_VERSION}")
set(patch "${CMAKE_MATCH_3}")
if(patch STREQUAL "")
    set(patch ".0")
endif()
string(REPLACE "~" "-" rest "${CMAKE_MATCH_4}")
set(ZANDREL_VSIX_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}${patch}${rest}")

# The packed files get one time stamp, that of the version (or SOURCE_DATE_EPOCH), so the same
# sources give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S UTC" UTC)
elseif(ZANDREL_VERSION_DATE MATCHES " ")
    set(stamp "${ZANDREL_VERSION_DATE} UTC")
elseif(NOT ZANDREL_VERSION_DATE STREQUAL "")
    set(stamp "${ZANDREL_VERSION_DATE} 00:00:00 UTC")
else()
    set(stamp "2026-12-25 00:00:00 UTC")
endif()

set(vscode ${PROJECT_SOURCE_DIR}/editors/vscode)
set(ZANDREL_VSIX ${work}/zandrel-debug.vsix)
file(GLOB_RECURSE extension_files ${vscode}/*)
add_custom_command(
    OUTPUT ${ZANDREL_VSIX}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${vscode} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
            -DWORK=${work}/vsix -DVERSION=${ZANDREL_VSIX_VERSION} -DVSCE=${ZANDREL_VSCE}
            -DSTAMP=${stamp} -DOUTPUT=${ZANDREL_VSIX} -P ${CMAKE_CURRENT_SOURCE_DIR}/vsix_pack.cmake
    DEPENDS ${extension_files} ${PROJECT_SOURCE_DIR}/LICENSE
            ${CMAKE_CURRENT_SOURCE_DIR}/vsix_pack.cmake
    COMMENT "Packing zandrel-debug.vsix ${ZANDREL_VSIX_VERSION}"
    VERBATIM)
add_custom_target(zandrel_vsix ALL DEPENDS ${ZANDREL_VSIX})
install(FILES ${ZANDREL_VSIX} DESTINATION ${data})
