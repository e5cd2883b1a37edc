# The Windows packages, built by the target windows_packages (`make package`): a portable
# zip (the two programs, the README and the documents it links to in one folder) and an
# installer made with makensis.
find_program(VEXLO_MAKENSIS makensis)
find_program(VEXLO_ZIP zip)

set(VEXLO_PORTABLE Vexlo-${PROJECT_VERSION}-windows-x64)
set(VEXLO_ZIP_FILE ${CMAKE_BINARY_DIR}/${VEXLO_PORTABLE}.zip)
set(VEXLO_SETUP ${CMAKE_BINARY_DIR}/Vexlo-${PROJECT_VERSION}-setup.exe)
set(VEXLO_GUI ${CMAKE_BINARY_DIR}/Vexlo.exe)
set(VEXLO_CLI ${CMAKE_BINARY_DIR}/vexlo-cli.exe)
set(VEXLO_README ${CMAKE_SOURCE_DIR}/README.md)
set(VEXLO_ICO ${CMAKE_BINARY_DIR}/frontends/win32/vexlo.ico)
# The documents by name: the uninstaller removes only the files the installer put there.
file(GLOB VEXLO_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.png)
set(VEXLO_NSIS_DOCS "")
set(VEXLO_NSIS_UNDOCS "")
foreach(document IN LISTS VEXLO_DOCS)
  get_filename_component(name ${document} NAME)
  string(APPEND VEXLO_NSIS_DOCS "    File \"${document}\"\n")
  string(APPEND VEXLO_NSIS_UNDOCS "    Delete \"$INSTDIR\\docs\\${name}\"\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vexlo.nsi.in ${CMAKE_BINARY_DIR}/vexlo.nsi @ONLY)

if(NOT VEXLO_MAKENSIS OR NOT VEXLO_ZIP)
  add_custom_target(windows_packages
    COMMAND ${CMAKE_COMMAND} -E echo "The Windows packages need makensis and zip (Debian's nsis and zip; scripts/install-deps.sh installs them)."
    COMMAND ${CMAKE_COMMAND} -E false)
  return()
endif()

set(stage ${CMAKE_BINARY_DIR}/portable)
add_custom_target(windows_packages
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${VEXLO_ZIP_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${VEXLO_PORTABLE}
  COMMAND ${CMAKE_COMMAND} -E copy ${VEXLO_GUI} ${VEXLO_CLI} ${stage}/${VEXLO_PORTABLE}
  COMMAND ${CMAKE_COMMAND} -E copy ${VEXLO_README} ${stage}/${VEXLO_PORTABLE}/README.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${VEXLO_PORTABLE}/docs
  COMMAND ${CMAKE_COMMAND} -E copy ${VEXLO_DOCS} ${stage}/${VEXLO_PORTABLE}/docs
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${VEXLO_ZIP} -q -X -r ${VEXLO_ZIP_FILE} ${VEXLO_PORTABLE}
  COMMAND ${VEXLO_MAKENSIS} -V2 -WX -NOCD ${CMAKE_BINARY_DIR}/vexlo.nsi
  BYPRODUCTS ${VEXLO_ZIP_FILE} ${VEXLO_SETUP}
  COMMENT "Building ${VEXLO_PORTABLE}.zip and Vexlo-${PROJECT_VERSION}-setup.exe"
  VERBATIM)
add_dependencies(windows_packages Vexlo vexlo-cli)
