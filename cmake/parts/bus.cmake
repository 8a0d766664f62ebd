# The program's session bus service (app/bus/) speaks libdbus, as the tray
# icon does: one D-Bus library for both.
pkg_check_modules(KESTREL_BUS_DBUS REQUIRED IMPORTED_TARGET dbus-1)
file(GLOB kestrel_bus_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/bus/*.cpp)
target_sources(kestrel-app PRIVATE ${kestrel_bus_sources})
target_link_libraries(kestrel-app PUBLIC PkgConfig::KESTREL_BUS_DBUS)
