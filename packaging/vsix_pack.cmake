# cmake -DSOURCE=<editors/vscode> -DLICENSE=<file> -DWORK=<dir> -DVERSION=<x.y.z> -DVSCE=<vsce>
#       -DSTAMP=<"YYYY-MM-DD hh:mm:ss UTC"> -DOUTPUT=<file.vsix> -P vsix_pack.cmake
# Packs the extension with vsce from a copy with the version and licence set, then packs the
# archive's files again in a fixed order with one time stamp, which vsce does not do.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/ DESTINATION ${WORK}/extension)
file(COPY ${LICENSE} DESTINATION ${WORK}/extension)
file(READ ${WORK}/extension/package.json manifest)
string(JSON manifest SET "${manifest}" version "\"${VERSION}\"")
string(JSON manifest SET "${manifest}" license "\"MIT\"")
file(WRITE ${WORK}/extension/package.json "${manifest}\n")
execute_process(
    COMMAND ${VSCE} package --no-dependencies --allow-missing-repository --out ${WORK}/vsce.vsix
    WORKING_DIRECTORY ${WORK}/extension
    INPUT_FILE /dev/null
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vsce could not pack the extension (exit ${rc})")
endif()
file(MAKE_DIRECTORY ${WORK}/files)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK}/vsce.vsix
    WORKING_DIRECTORY ${WORK}/files COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE files RELATIVE ${WORK}/files ${WORK}/files/*)
list(SORT files)
string(REPLACE ";" "\n" list "${files}")
file(WRITE ${WORK}/files.txt "${list}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip "--mtime=${STAMP}"
    --files-from=${WORK}/files.txt
    WORKING_DIRECTORY ${WORK}/files COMMAND_ERROR_IS_FATAL ANY)
