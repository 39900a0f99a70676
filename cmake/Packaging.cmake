# The Debian package (cmake --build build --target package, or cpack in the build folder): the
# files cmake --install puts in place, under /usr, with the dependencies dpkg-shlibdeps finds in
# the binaries.

# Every Debian package carries its copyright and changelog in /usr/share/doc/<package>.
set(vp_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vorplex)
set(vp_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${vp_changelog}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog
          ${PROJECT_BINARY_DIR}/packaging/changelog
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(vp_package_docs ALL DEPENDS ${vp_changelog})
install(FILES packaging/copyright ${vp_changelog} DESTINATION ${vp_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorplex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vorplex developers <packages@vorplex.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # vorplex_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows draw their Chinese texts with a CJK font, and Qt's own buttons and dialogs speak
# Chinese from Qt's translations; nothing links either, so shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen recorder that makes small animated GIFs")
# In English and Chinese; CPack puts the summary first and indents the text as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)

include(CPack)
