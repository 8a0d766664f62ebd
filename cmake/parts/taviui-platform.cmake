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
