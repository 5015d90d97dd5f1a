# `cpack -G DEB` in a build folder makes a Debian package of the Linux clock:
# the program, its icons in the hicolor theme, its menu entry, its AppStream
# metadata, its manual page and the files Debian asks of every package, under
# /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorant)
set(CPACK_PACKAGE_VENDOR Brontavellicor)
set(CPACK_PACKAGE_CONTACT "Brontavellicor <velmorant@brontavellicor.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Analogue desktop clock with the Solar Hijri and Gregorian dates")
set(CPACK_PACKAGE_DESCRIPTION [[
Velmorant is an analogue clock that floats on the desktop in a round,
transparent window. Drag it with the left mouse button to move it, with the
right button to resize it.

Its tray icon carries a hint with the weekday, the time, the Solar Hijri date
and the Gregorian date, in Persian, Tajik or English. The Face dialog sets the
colours of the dial and which of its parts are shown.

It works on X11 and on Wayland compositors that offer the layer shell.
]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# The libraries it links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Debian ships programs stripped, from Debug builds too; the symbols stay in
# the build folder.
set(CPACK_STRIP_FILES ON)

# The project makes its own package, so it is a native one: the version has no
# Debian revision and the changelog is changelog.gz. Policy wants the manual
# page and the changelog compressed with gzip -9, and -n keeps the package
# reproducible.
set(velmorant_docs)
foreach(doc IN ITEMS velmorant.1 changelog)
  set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/docs/${doc}.gz)
  add_custom_command(OUTPUT ${gzipped}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/docs
                     COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/resources/${doc} > ${gzipped}
                     DEPENDS ${PROJECT_SOURCE_DIR}/resources/${doc} VERBATIM)
  list(APPEND velmorant_docs ${gzipped})
endforeach()
add_custom_target(velmorant_docs ALL DEPENDS ${velmorant_docs})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/docs/velmorant.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/docs/changelog.gz ${PROJECT_SOURCE_DIR}/resources/copyright
        DESTINATION share/doc/velmorant)
include(CPack)
