# Installation and the Debian packages: vatro-nesto (the terminal, its desktop entry and icon) and
# vatro-nesto-demo (the demo back-office with its data, and the demo scale hub).
#   cmake --install BUILD --component terminal|demo      (or scripts/package for the .deb files)
include(GNUInstallDirs)

if(VN_SHARED_LIBRARIES)
  message(STATUS "Packaging needs VN_SHARED_LIBRARIES=OFF (the release build): no install rules")
  return()
endif()

install(TARGETS vatro-nesto RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT terminal)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/vatro-nesto.desktop"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT terminal)
install(FILES "${PROJECT_SOURCE_DIR}/assets/icons/vatro_logo.png"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps RENAME vatro-nesto.png
  COMPONENT terminal)

install(TARGETS vn-backoffice vn-scalehub RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo)
# vn-backoffice reads it from ../share/vatro-nesto-demo beside its own folder.
install(FILES "${PROJECT_SOURCE_DIR}/tools/backoffice/seed.json"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vatro-nesto-demo COMPONENT demo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vatro-nesto)
set(CPACK_PACKAGE_VENDOR "Vatro Nesto")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Terminal de vendas para restaurantes")
set(CPACK_PACKAGE_CONTACT "Vatro Nesto <suporte@vatro-nesto.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL terminal demo)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TERMINAL_PACKAGE_NAME vatro-nesto)
# Loaded at run time, so not found by dpkg-shlibdeps: the Portuguese texts of Qt's own dialogs.
set(CPACK_DEBIAN_TERMINAL_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME vatro-nesto-demo)
# The reports and pictures it draws need a font; no font comes with a bare system.
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_COMPONENT_TERMINAL_DESCRIPTION
  "Mesas, comandas e vendas de balcão, pedidos para a produção, pagamentos e NFC-e.")
set(CPACK_COMPONENT_DEMO_DESCRIPTION
  "Retaguarda e balança de demonstração para experimentar o terminal.")
include(CPack)
