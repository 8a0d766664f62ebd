# The screen light reads the root window through Xlib and XShm from the
# core's platform layer (its own connection, on its capture thread).
target_link_libraries(kestrel-core PRIVATE PkgConfig::X11LIBS)
# On Wayland it asks the desktop portal for a screen cast over libdbus (the
# program's one D-Bus library, also the file chooser's) and reads the
# frames from PipeWire.  Only the files that speak to them see their
# headers, so the rest of the core builds as before.
pkg_check_modules(PORTAL_DBUS REQUIRED dbus-1)
pkg_check_modules(PIPEWIRE REQUIRED libpipewire-0.3)
set(KESTREL_PORTAL_SOURCES
  ${CMAKE_SOURCE_DIR}/platform/linux/PortalRequest.cpp
  ${CMAKE_SOURCE_DIR}/platform/linux/PortalFileChooser.cpp
  ${CMAKE_SOURCE_DIR}/platform/linux/PortalScreenCapture.cpp)
set_source_files_properties(${KESTREL_PORTAL_SOURCES} TARGET_DIRECTORY kestrel-core PROPERTIES
  INCLUDE_DIRECTORIES "${PORTAL_DBUS_INCLUDE_DIRS};${PIPEWIRE_INCLUDE_DIRS}")
target_link_libraries(kestrel-core PRIVATE ${PORTAL_DBUS_LINK_LIBRARIES} ${PIPEWIRE_LINK_LIBRARIES})
