# The program in front on wlroots compositors (platform/linux/WlrFocusWatcher):
# the window-list protocol's client code is generated from its XML
# description in the tree by wayland-scanner, at build time.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

set(KESTREL_WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/generated/wayland)
set(wlr_toplevel_xml ${CMAKE_SOURCE_DIR}/platform/linux/protocols/wlr-foreign-toplevel-management-unstable-v1.xml)
set(wlr_toplevel_header ${KESTREL_WAYLAND_GENERATED}/wlr-foreign-toplevel-management-unstable-v1-client-protocol.h)
set(wlr_toplevel_code ${KESTREL_WAYLAND_GENERATED}/wlr-foreign-toplevel-management-unstable-v1-protocol.c)
add_custom_command(
  OUTPUT ${wlr_toplevel_header} ${wlr_toplevel_code}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTREL_WAYLAND_GENERATED}
  COMMAND ${WAYLAND_SCANNER} client-header ${wlr_toplevel_xml} ${wlr_toplevel_header}
  COMMAND ${WAYLAND_SCANNER} private-code ${wlr_toplevel_xml} ${wlr_toplevel_code}
  DEPENDS ${wlr_toplevel_xml}
  COMMENT "Generating the Wayland window-list protocol code")
target_sources(kestrel-core PRIVATE ${wlr_toplevel_header} ${wlr_toplevel_code})
target_include_directories(kestrel-core PRIVATE ${KESTREL_WAYLAND_GENERATED})
target_link_libraries(kestrel-core PUBLIC PkgConfig::WAYLAND_CLIENT)
