# A page of the main window knows no other page: what one page's change
# means for another goes through the page host.  A file of app/pages/ may
# include a page's header (app/pages/<Name>Page.h) only when the file
# belongs to that page (its name starts with <Name>).
#
# Included at configure time with PAGES_DIR set, or run as a script:
#   cmake -DPAGES_DIR=<folder> -P cmake/CheckPageIncludes.cmake
# Either way a file that breaks the rule stops with FATAL_ERROR.
if(NOT PAGES_DIR)
  message(FATAL_ERROR "CheckPageIncludes: PAGES_DIR is not set")
endif()
file(GLOB page_checked_files ${PAGES_DIR}/*.h ${PAGES_DIR}/*.cpp)
foreach(file IN LISTS page_checked_files)
  get_filename_component(file_name ${file} NAME)
  file(STRINGS ${file} page_includes REGEX "^#include \"app/pages/[A-Za-z0-9]+Page\\.h\"")
  foreach(line IN LISTS page_includes)
    string(REGEX REPLACE "^#include \"app/pages/([A-Za-z0-9]+)Page\\.h\".*" "\\1" included_page "${line}")
    string(FIND "${file_name}" "${included_page}" at)
    if(NOT at EQUAL 0)
      message(FATAL_ERROR "${file} includes another page (${line}); pages talk through PageHost")
    endif()
  endforeach()
endforeach()
