# The lighting-program journey drives Kestrel with a client of the protocol
# that nobody here wrote: the npm package openrgb-sdk, installed into the
# build folder.  Without node and npm, or without a network to fetch it, the
# journey says so and is skipped; nothing else depends on it.
if(NOT TARGET test_acceptance)
  return()
endif()
set(KESTREL_SDK_CLIENT_DIR ${CMAKE_BINARY_DIR}/sdk-client)
find_program(KESTREL_NODE node)
find_program(KESTREL_NPM npm)
if(KESTREL_NODE AND KESTREL_NPM)
  add_custom_command(OUTPUT ${KESTREL_SDK_CLIENT_DIR}/installed.stamp
    COMMAND ${CMAKE_COMMAND} -DNPM=${KESTREL_NPM} -DDIR=${KESTREL_SDK_CLIENT_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/install-sdk-client.cmake
    COMMENT "Installing the npm client openrgb-sdk for the lighting-program journey")
  add_custom_target(kestrel-sdk-client DEPENDS ${KESTREL_SDK_CLIENT_DIR}/installed.stamp)
  add_dependencies(test_acceptance kestrel-sdk-client)
else()
  message(STATUS "node or npm not found: the lighting-program journey will be skipped")
  set(KESTREL_NODE "")
endif()
target_compile_definitions(test_acceptance PRIVATE
  KESTREL_NODE="${KESTREL_NODE}"
  KESTREL_SDK_CLIENT="${KESTREL_SDK_CLIENT_DIR}/node_modules/openrgb-sdk")
