# What `cmake --install` puts in place and what `cpack -G DEB` packs: vzn,
# the installer stubs where vzn looks for them (VZN_STUB_INSTALL_DIR,
# relative to the prefix, the same place as seen from vzn's own folder), the
# manual page and bash completion.
include(GNUInstallDirs)

install(TARGETS vzn RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS vznsfx RUNTIME DESTINATION "${VZN_STUB_INSTALL_DIR}")
# The Windows stubs come from the MinGW presets' build folders; whichever of
# them has been built goes in, under the name that `--stub` looks for.
install(FILES "${PROJECT_SOURCE_DIR}/build/mingw-i686/src/stub/vznsfx.exe"
        DESTINATION "${VZN_STUB_INSTALL_DIR}" OPTIONAL)
install(FILES "${PROJECT_SOURCE_DIR}/build/mingw-x64/src/stub/vznsfx.exe"
        DESTINATION "${VZN_STUB_INSTALL_DIR}" RENAME vznsfx-x64.exe OPTIONAL)
install(FILES "${PROJECT_SOURCE_DIR}/dist/vzn.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_SOURCE_DIR}/dist/vzn.bash-completion"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME vzn)

set(CPACK_PACKAGE_NAME vzn)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds and inspects VZN archives and self-extracting installers")
set(CPACK_PACKAGE_CONTACT "VZN developers <vzn@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
