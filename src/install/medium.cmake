# Gathers the installation medium: the thirteen files the installer copies (the nine of every
# installation and the further monitor images), and the installer.
# Run by the target "medium" with RUNTIME_DIR, MEDIUM_DIR and INSTALLER set. A file the build
# has not produced is reported and left out, never replaced by a stand-in; the target then fails.
set(names mon535.hex k8031.sfr k8032.sfr mon5124.hex mon5148.hex mon5196.hex hinweise.wri
          k80535.sfr zandrel mon5112.hex mon5119.hex mon5157.hex mon5211.hex)

file(MAKE_DIRECTORY ${MEDIUM_DIR})
set(missing)
foreach(name IN LISTS names)
    if(EXISTS ${RUNTIME_DIR}/${name} AND NOT IS_DIRECTORY ${RUNTIME_DIR}/${name})
        # Keeps the time stamps: the installer hands them on to the installed copies.
        file(COPY ${RUNTIME_DIR}/${name} DESTINATION ${MEDIUM_DIR})
    else()
        file(REMOVE ${MEDIUM_DIR}/${name})
        list(APPEND missing ${name})
    endif()
endforeach()
file(COPY ${INSTALLER} DESTINATION ${MEDIUM_DIR})

if(missing)
    list(JOIN missing ", " text)
    message(FATAL_ERROR "Installation medium ${MEDIUM_DIR} is incomplete; the build has not "
                        "produced: ${text}")
endif()
message(STATUS "Installation medium complete: ${MEDIUM_DIR} (run zandrel-install there)")
