# libtaviui stands on its own: scripts/check-includes.py (run by the build)
# keeps the keyboard model and the application out of the toolkit and the
# platform layer, and the controls out of the toolkit's core.

# The controls' registrations are objects nothing refers to by name.  A
# shared library keeps every object file it is given; a static archive
# would let the linker drop them, and the layout files would make nothing.
get_target_property(taviui_type taviui TYPE)
if(NOT taviui_type STREQUAL "SHARED_LIBRARY")
  message(FATAL_ERROR "taviui is a ${taviui_type}: its controls register themselves and need a shared library")
endif()
