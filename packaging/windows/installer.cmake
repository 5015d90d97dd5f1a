# The per-user installer, Velmorant-<version>-Setup.exe beside Velmorant.exe,
# made with NSIS's makensis (Debian: nsis), and its test under Wine. Included
# at the end of src/platform/win32/CMakeLists.txt.
find_program(VELMORANT_MAKENSIS makensis DOC "NSIS's compiler, which makes the Windows installer")
if(NOT VELMORANT_MAKENSIS)
  message(STATUS "makensis not found (Debian: nsis): no Windows installer")
  return()
endif()

set(VELMORANT_INSTALLER ${CMAKE_CURRENT_BINARY_DIR}/Velmorant-${PROJECT_VERSION}-Setup.exe)
set(installer_script ${CMAKE_CURRENT_LIST_DIR}/velmorant.nsi)
# -WX: a warning from makensis fails the build, as the compiler's do.
add_custom_command(OUTPUT ${VELMORANT_INSTALLER}
                   COMMAND ${VELMORANT_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION}
                           -DVERSION_QUAD=${VELMORANT_VERSION_QUAD}
                           -DEXE=$<TARGET_FILE:Velmorant> -DICON=${VELMORANT_APP_ICO}
                           -DOUTFILE=${VELMORANT_INSTALLER} ${installer_script}
                   DEPENDS Velmorant ${VELMORANT_APP_ICO} ${installer_script}
                   COMMENT "Making Velmorant-${PROJECT_VERSION}-Setup.exe" VERBATIM)
add_custom_target(velmorant_installer ALL DEPENDS ${VELMORANT_INSTALLER})

if(VELMORANT_TESTS AND CMAKE_CROSSCOMPILING)
  # This folder is read before the top one enables testing, and a folder's
  # tests reach ctest only where testing was on.
  enable_testing()
  # The build's Wine prefix, which the other Wine tests share (see
  # tests/platform/win32/windows_tests.cmake).
  add_test(NAME velmorant_wine_installer
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/platform/win32/wine_installer_test.sh
                   ${CMAKE_BINARY_DIR}/wine-prefix ${VELMORANT_INSTALLER} ${PROJECT_VERSION})
  set_tests_properties(velmorant_wine_installer PROPERTIES
                       TIMEOUT 240 SKIP_RETURN_CODE 77 RESOURCE_LOCK wine_prefix)
endif()
