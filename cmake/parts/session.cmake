# The session watcher (platform/linux/SessionWatcher.cpp) reads logind and
# the screen savers over libdbus, the program's one D-Bus library; only its
# files see the headers.
pkg_check_modules(SESSION_DBUS REQUIRED dbus-1)
set(KESTREL_SESSION_SOURCES
  ${CMAKE_SOURCE_DIR}/platform/linux/SignalBus.cpp
  ${CMAKE_SOURCE_DIR}/platform/linux/SessionWatcher.cpp)
set_source_files_properties(${KESTREL_SESSION_SOURCES} TARGET_DIRECTORY kestrel-core PROPERTIES
  INCLUDE_DIRECTORIES "${SESSION_DBUS_INCLUDE_DIRS}")
