# The layering rules of the source tree (scripts/check-includes.py): checked
# before anything is compiled, again whenever a source file changes, so that
# an include across a forbidden line stops the build where it is written.
find_program(KESTREL_PYTHON3 python3 REQUIRED)
file(GLOB_RECURSE KESTREL_LAYERED_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/model/*.h ${CMAKE_SOURCE_DIR}/model/*.cpp
  ${CMAKE_SOURCE_DIR}/device/*.h ${CMAKE_SOURCE_DIR}/device/*.cpp
  ${CMAKE_SOURCE_DIR}/store/*.h ${CMAKE_SOURCE_DIR}/store/*.cpp
  ${CMAKE_SOURCE_DIR}/lighting/*.h ${CMAKE_SOURCE_DIR}/lighting/*.cpp
  ${CMAKE_SOURCE_DIR}/macros/*.h ${CMAKE_SOURCE_DIR}/macros/*.cpp
  ${CMAKE_SOURCE_DIR}/support/*.h ${CMAKE_SOURCE_DIR}/support/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
  ${CMAKE_SOURCE_DIR}/toolkit/*.h ${CMAKE_SOURCE_DIR}/toolkit/*.cpp
  ${CMAKE_SOURCE_DIR}/tools/kestrelctl/*.h ${CMAKE_SOURCE_DIR}/tools/kestrelctl/*.cpp)
set(KESTREL_LAYERING_STAMP ${CMAKE_BINARY_DIR}/generated/layering.checked)
add_custom_command(OUTPUT ${KESTREL_LAYERING_STAMP}
  COMMAND ${KESTREL_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/check-includes.py
          ${CMAKE_SOURCE_DIR} ${KESTREL_LAYERING_STAMP}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/check-includes.py ${KESTREL_LAYERED_SOURCES}
  COMMENT "Checking the layering of the source tree"
  VERBATIM)
add_custom_target(kestrel-layering ALL DEPENDS ${KESTREL_LAYERING_STAMP})
foreach(layered kestrel-core taviui kestrel-appcore kestrel-app)
  add_dependencies(${layered} kestrel-layering)
endforeach()

