# The program's session bus service (app/bus/) speaks libdbus, as the tray
# icon does: one D-Bus library for both.
pkg_check_modules(KESTREL_BUS_DBUS REQUIRED IMPORTED_TARGET dbus-1)
file(GLOB kestrel_bus_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/bus/*.cpp)
target_sources(kestrel-app PRIVATE ${kestrel_bus_sources})
target_link_libraries(kestrel-app PUBLIC PkgConfig::KESTREL_BUS_DBUS)

# How the session bus is found and its messages read, once for the tray
# icon (in the shared toolkit, hence position independent), the service
# and kestrelctl.
add_library(kestrel-sessionbus STATIC ${CMAKE_SOURCE_DIR}/platform/linux/bus/SessionBus.cpp)
target_include_directories(kestrel-sessionbus PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(kestrel-sessionbus PRIVATE ${KESTREL_WARNINGS})
target_link_libraries(kestrel-sessionbus PUBLIC PkgConfig::KESTREL_BUS_DBUS)
set_target_properties(kestrel-sessionbus PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(taviui PRIVATE kestrel-sessionbus)
target_link_libraries(kestrel-app PUBLIC kestrel-sessionbus)
target_link_libraries(kestrelctl PRIVATE kestrel-sessionbus)
