# The Debian package: `scripts/package.sh` runs CPack on a build folder.
#   /usr/lib/kolvex07/   the program, updater, kolvex-sign, lng/, firebird/
#   /usr/bin/kolvex07    a link to the program
#   /usr/share/          desktop entry, icons, AppStream data, man page
# An installed copy keeps the user's data in ~/.local/share/kolvex07 and the
# settings in ~/.config/kolvex07 (base/programfolder.h).
include(GNUInstallDirs)
set(KOLVEX_LIBDIR lib/kolvex07)

install(TARGETS kolvex07 RUNTIME DESTINATION ${KOLVEX_LIBDIR})
foreach(helper updater kolvex-sign)
  if(TARGET ${helper})
    install(TARGETS ${helper} RUNTIME DESTINATION ${KOLVEX_LIBDIR})
  endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/lng/ DESTINATION ${KOLVEX_LIBDIR}/lng)
# The build's own copies (real files, the intl module included: the engine
# refuses a linked one).
install(DIRECTORY ${CMAKE_BINARY_DIR}/firebird/ DESTINATION ${KOLVEX_LIBDIR}/firebird)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
file(CREATE_LINK ../lib/kolvex07/kolvex07 ${CMAKE_BINARY_DIR}/package/kolvex07 SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/package/kolvex07 DESTINATION ${CMAKE_INSTALL_BINDIR})

set(_pkg ${CMAKE_SOURCE_DIR}/package)
install(FILES ${_pkg}/kolvex07.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pkg}/cz.kolvex.kolvex07.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${_pkg}/icons/kolvex07-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kolvex07.png)
endforeach()
install(FILES ${_pkg}/icons/kolvex07.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Debian keeps man pages compressed, without a time stamp in the archive.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/kolvex07.1.gz
  COMMAND gzip -9nc ${_pkg}/kolvex07.1 > ${CMAKE_BINARY_DIR}/package/kolvex07.1.gz
  DEPENDS ${_pkg}/kolvex07.1)
add_custom_target(man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/package/kolvex07.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/kolvex07.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# CPack installs what the build holds and never builds it first: the package
# is made of the build the tests ran on.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvex07)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kolvex)
set(CPACK_PACKAGE_CONTACT "Kolvex <podpora@kolvex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rental shop: customers, goods, rentals and invoices")
set(CPACK_PACKAGE_DESCRIPTION "Kolvex07 keeps the customers of a small rental shop, the goods it lends
out, the rentals of up to fifteen goods, the reservations and the invoices,
and prints rental contracts and invoices. The data lie in a Firebird
database: a local file through the embedded engine, or a Firebird server
shared by several computers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.kolvex.example/)
# The shared libraries as dpkg-shlibdeps finds them, and what the program
# starts or loads by name: the embedded Firebird engine and gbak for backups.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, firebird3.0-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
include(CPack)
