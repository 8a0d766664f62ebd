# The tray icon's StatusNotifierItem speaks D-Bus through libdbus; only the
# toolkit's platform half uses it.
pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)
target_link_libraries(taviui PRIVATE PkgConfig::DBUS)
