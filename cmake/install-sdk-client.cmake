# Run as a build step (cmake -P) by cmake/parts/sdk-client.cmake: installs the
# npm client openrgb-sdk into DIR with NPM.  A failure (no network) is said
# and tolerated: the journey that needs the client skips itself.
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${NPM} install --no-audit --no-fund --prefix ${DIR} openrgb-sdk@0.6.0
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(STATUS "openrgb-sdk could not be installed: the lighting-program journey will be skipped")
endif()
file(TOUCH ${DIR}/installed.stamp)
