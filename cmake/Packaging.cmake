# `cpack -G DEB` in the build folder makes the Debian package of everything that `cmake --install` puts.
# Values reach CPack as written (the summary holds quotes).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME tarvin)
set(CPACK_PACKAGE_VENDOR "Tarvin developers")
set(CPACK_PACKAGE_CONTACT "${TARVIN_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description, wrapped for a terminal; an empty line parts paragraphs.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tarvin opens, plays and edits the run-length coded picture animations\n"
  "(.sba files) of the CF62 and MC60 mobile phones. It steps through the\n"
  "frames or plays them, builds an animation from BMP pictures, adds and\n"
  "deletes frames, sets the loop flag and exports the frames as BMP pictures.\n"
  "\n"
  "The command-line tool tarvin-cli does the same work from scripts, by the\n"
  "same rules.\n"
  "\n"
  "For people who draw animations for these phones or keep a collection of\n"
  "them.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the Qt libraries the programs link; the platform plugins are loaded at run time, so
# it cannot see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins are loaded at run time, which dpkg-shlibdeps cannot see. The TIFF reader (and the
# other rare formats) of tarvin-cli convert are Qt plugins as well, but everything else works without them,
# as it does in English without Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, qt6-translations-l10n")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/")

# The package's file times and its archive's, as CPack takes them from SOURCE_DATE_EPOCH.
configure_file(cmake/CPackProject.cmake.in ${PROJECT_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProject.cmake)

include(CPack)
