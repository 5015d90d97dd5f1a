# The Windows test program: the core's tests and those of the Windows layer,
# run under Wine when cross-built. Included from tests/CMakeLists.txt.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  # Built for the target from GoogleTest's sources (Debian: googletest).
  set(VELMORANT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest's sources, built for the target when no GoogleTest is installed for it")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${VELMORANT_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# Every test that needs neither cairo, GTK nor the Linux layer, and the
# Windows layer's own.
set(tests_dir ${PROJECT_SOURCE_DIR}/tests)
file(GLOB_RECURSE all_tests CONFIGURE_DEPENDS ${tests_dir}/*_test.cpp)
set(windows_tests)
foreach(source IN LISTS all_tests)
  file(READ ${source} text)
  if(source MATCHES "/platform/(gtk|linux)/" OR
     text MATCHES "#include \"platform/(cairo|gtk|linux|posix)/")
    continue()
  endif()
  list(APPEND windows_tests ${source})
endforeach()

add_executable(velmorant_windows_tests ${windows_tests})
target_include_directories(velmorant_windows_tests PRIVATE ${tests_dir})
target_link_libraries(velmorant_windows_tests PRIVATE velmorant_core velmorant_win32
                      GTest::gmock GTest::gtest_main velmorant_warnings version)
# The icons test reads the resources of the program itself.
add_dependencies(velmorant_windows_tests Velmorant)
# GoogleTest's headers parsed once, and the test files compiled a few to a
# unit: most of their time goes to the same headers and templates. A unit
# that large needs the big object format for mingw.
target_precompile_headers(velmorant_windows_tests PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
set_target_properties(velmorant_windows_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
if(MINGW)
  target_compile_options(velmorant_windows_tests PRIVATE -Wa,-mbig-obj)
endif()

# The cairo back-ends' frames that the Windows renderers are compared with.
set(reference_dir ${CMAKE_CURRENT_BINARY_DIR}/reference)
set(references)
foreach(renderer gdiplus direct2d)
  set(png ${reference_dir}/${renderer}-400.png)
  add_custom_command(OUTPUT ${png}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${reference_dir}
                     COMMAND ${VELMORANT_BUILD_TOOL} render --side 400 --at 2024-06-04T10:15:42
                             --renderer ${renderer} --out ${png}
                     DEPENDS ${VELMORANT_BUILD_TOOL} $<TARGET_NAME_IF_EXISTS:velmorant_host>
                     VERBATIM)
  list(APPEND references ${png})
endforeach()
add_custom_target(velmorant_reference_frames ALL DEPENDS ${references})

set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine_run ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh)
if(CMAKE_CROSSCOMPILING)
  # Each run under Wine gets its own X display and Wine session; they share
  # the build's prefix and its registry, so they run one at a time.
  add_test(NAME velmorant_windows_tests
           COMMAND bash ${wine_run} ${wine_prefix} $<TARGET_FILE:velmorant_windows_tests>)
  set_tests_properties(velmorant_windows_tests PROPERTIES
                       TIMEOUT 600 SKIP_RETURN_CODE 77 RESOURCE_LOCK wine_prefix
                       ENVIRONMENT "VELMORANT_REFERENCE_DIR=Z:${reference_dir};VELMORANT_EXE=Z:$<TARGET_FILE:Velmorant>")

  # Velmorant.exe itself on a private X server with a compositor, driven with
  # xdotool, and the settings carried to and from the Linux clock.
  add_test(NAME velmorant_wine_desktop
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/desktop/wine_desktop_test.sh ${wine_prefix}
                   $<TARGET_FILE:Velmorant>)
  set_tests_properties(velmorant_wine_desktop PROPERTIES
                       TIMEOUT 300 LABELS desktop SKIP_RETURN_CODE 77 RESOURCE_LOCK wine_prefix)
  # Velmorant.exe under faults: the end of the session saving, and two
  # copies started at once.
  foreach(script end_session two_starts)
    add_test(NAME velmorant_wine_${script}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_${script}_test.sh ${wine_prefix}
                     $<TARGET_FILE:Velmorant>)
    set_tests_properties(velmorant_wine_${script} PROPERTIES
                         TIMEOUT 180 SKIP_RETURN_CODE 77 RESOURCE_LOCK wine_prefix)
  endforeach()
  if(VELMORANT_BUILD_REG_TRAVEL)
    add_test(NAME velmorant_settings_travel
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/settings_travel_test.sh ${wine_prefix}
                     $<TARGET_FILE:Velmorant> ${VELMORANT_BUILD_REG_TRAVEL})
    set_tests_properties(velmorant_settings_travel PROPERTIES
                         TIMEOUT 120 SKIP_RETURN_CODE 77 RESOURCE_LOCK wine_prefix)
  endif()
else()
  gtest_discover_tests(velmorant_windows_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "VELMORANT_REFERENCE_DIR=${reference_dir}")
endif()
