# `cpack -G DEB` in a build folder makes a Debian package of the Linux clock:
# the program, its icons in the hicolor theme and its menu entry, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorant)
set(CPACK_PACKAGE_VENDOR Brontavellicor)
set(CPACK_PACKAGE_CONTACT "Brontavellicor <velmorant@brontavellicor.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Analogue desktop clock with the Solar Hijri and Gregorian dates")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# The libraries it links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
