# Headers generated from the project's settings: the version string every executable answers
# with, and the installed layout. Target zandrel_generated puts them on the include path.
include(GNUInstallDirs)
set(ZANDREL_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
set(ZANDREL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zandrel)
set(ZANDREL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zandrel_version.h.in
               ${ZANDREL_GENERATED_DIR}/zandrel_version.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/install_dirs.h.in
               ${ZANDREL_GENERATED_DIR}/install_dirs.h @ONLY)
add_library(zandrel_generated INTERFACE)
target_include_directories(zandrel_generated INTERFACE ${ZANDREL_GENERATED_DIR})
