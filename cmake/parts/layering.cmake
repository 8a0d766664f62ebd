# The device layer sends what it is given: the report protocol reads the
# settings through its ProtocolSource (the store implements one), so no file
# of device/ includes the settings store.  The plain record types
# (store/Records.h) are shared by every layer and stay allowed.  A file that
# breaks the rule stops the configure step.
file(GLOB device_checked_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/device/*.h ${CMAKE_SOURCE_DIR}/device/*.cpp)
foreach(file IN LISTS device_checked_files)
  file(STRINGS ${file} store_includes REGEX "^#include \"store/")
  list(FILTER store_includes EXCLUDE REGEX "^#include \"store/Records\\.h\"")
  if(store_includes)
    message(FATAL_ERROR "${file} includes the settings store (${store_includes}); device/ must not")
  endif()
endforeach()
