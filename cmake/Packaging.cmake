# `cpack -G DEB` in the build folder makes the Debian package of everything that `cmake --install` puts.
# Values reach CPack as written (the summary holds quotes).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME tarvin)
set(CPACK_PACKAGE_VENDOR "Tarvin developers")
set(CPACK_PACKAGE_CONTACT "Tarvin developers <tarvin@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "Tarvin opens, plays, builds and edits the run-length coded picture animations of\nthe CF62 and MC60 phones, and exports their frames as BMP pictures. tarvin-cli\ndoes the same jobs from the command line.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the Qt libraries the programs link; the platform plugins are loaded at run time, so
# it cannot see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/")

include(CPack)
