# The pages of the main window include no other page (see
# cmake/CheckPageIncludes.cmake); checked at every configure step.
set(PAGES_DIR ${CMAKE_SOURCE_DIR}/app/pages)
file(GLOB page_include_watch CONFIGURE_DEPENDS ${PAGES_DIR}/*.h ${PAGES_DIR}/*.cpp)
include(${CMAKE_SOURCE_DIR}/cmake/CheckPageIncludes.cmake)
unset(PAGES_DIR)
