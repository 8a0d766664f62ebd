# The screen light reads the root window through Xlib and XShm from the
# core's platform layer (its own connection, on its capture thread).
target_link_libraries(kestrel-core PRIVATE PkgConfig::X11LIBS)
