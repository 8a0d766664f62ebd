# libtaviui stands on its own: it takes the text conversions from
# kestrel-platform-base and includes nothing of the keyboard model.  A file
# of the toolkit or the platform layer that includes a model/ header stops
# the configure step.
file(GLOB_RECURSE taviui_checked_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/toolkit/*.h ${CMAKE_SOURCE_DIR}/toolkit/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp)
foreach(file IN LISTS taviui_checked_files)
  file(STRINGS ${file} model_includes REGEX "^#include \"model/")
  if(model_includes)
    message(FATAL_ERROR "${file} includes the keyboard model (${model_includes}); libtaviui must not")
  endif()
endforeach()

# The toolkit's core knows no control: the controls add themselves to the
# core's class table from their own files (ControlFactory::Registration).
# A core file that includes a control header stops the configure step.
file(GLOB_RECURSE taviui_core_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/toolkit/core/*.h ${CMAKE_SOURCE_DIR}/toolkit/core/*.cpp)
foreach(file IN LISTS taviui_core_files)
  file(STRINGS ${file} control_includes REGEX "^#include \"toolkit/controls/")
  if(control_includes)
    message(FATAL_ERROR "${file} includes a control (${control_includes}); toolkit/core must not")
  endif()
endforeach()
# The controls' registrations are objects nothing refers to by name.  A
# shared library keeps every object file it is given; a static archive
# would let the linker drop them, and the layout files would make nothing.
get_target_property(taviui_type taviui TYPE)
if(NOT taviui_type STREQUAL "SHARED_LIBRARY")
  message(FATAL_ERROR "taviui is a ${taviui_type}: its controls register themselves and need a shared library")
endif()
