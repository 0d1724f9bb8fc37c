# The Debian package (cpack -G DEB), built by scripts/package.sh from a build configured with
# the prefix /usr. Its dependencies come from the shared libraries the programs link
# (dpkg-shlibdeps). Besides the install rules it carries the copyright file and changelog that a
# Debian package has in /usr/share/doc/vorkalin (installed by `cmake --install` too).

set(VORKALIN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vorkalin)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian-copyright
        DESTINATION ${VORKALIN_DOC_DIR} RENAME copyright)
set(VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian-changelog
               ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog)
add_custom_target(vorkalin-package-changelog ALL
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${VORKALIN_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorkalin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vorKalin developers <developers@vorkalin.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for tracker music modules")
set(CPACK_PACKAGE_DESCRIPTION
    "vorKalin keeps a playlist of tracker music modules (.mod, .s3m, .xm and more)\nand plays them: play, stop, step through the arrangement, next, previous,\nshuffle and repeat. It shows the module's properties and instrument names,\nlets you choose the output quality, and can live in the system tray.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vorkalin.example.org/")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
