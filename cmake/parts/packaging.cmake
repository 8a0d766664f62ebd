# The installed layout (`make install` under its prefix, and the Debian
# package under /usr, built by CPack with `make package`):
#   bin/                        kestrel, kestrelctl
#   lib/kestrel/                libtaviui (private: found through the run path)
#   lib/udev/rules.d/           70-kestrel.rules
#   share/kestrel/              config.xml, layouts/, language/, skins/, kwin/ (the KWin script)
#   share/gnome-shell/extensions/kestrel-focus@kestrel.org/ (the GNOME Shell extension)
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man1,
#   share/bash-completion/completions, share/doc/kestrel
# Fonts are not copied: the toolkit asks fontconfig for the families of the
# font packages the package depends on.
set(KESTREL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(KESTREL_APP_ID org.kestrel.Kestrel)
# Where the project is published and who answers for the package.  The
# project has no public address yet, so by default the package has no
# Homepage field and the metainfo neither a home page nor a screenshot, and
# the maintainer is the project's name with an address in the reserved
# .invalid domain, which says plainly that there is none.  A published build
# sets all three at configure time.
set(KESTREL_HOMEPAGE "" CACHE STRING "The project's home page (https://...); empty while unpublished")
set(KESTREL_SCREENSHOT_URL "" CACHE STRING "Where docs/screenshots/home.png is published (https://...)")
set(KESTREL_MAINTAINER "Kestrel developers <kestrel@kestrel.invalid>" CACHE STRING
  "Maintainer of the Debian package, \"Name <address>\"")
# The metainfo's home page and screenshot elements for the given addresses.
function(kestrel_metainfo_links out homepage screenshot)
  set(links "")
  if(homepage)
    string(APPEND links "  <url type=\"homepage\">${homepage}</url>\n")
  endif()
  if(screenshot)
    string(APPEND links "  <screenshots>\n    <screenshot type=\"default\">\n"
      "      <caption>The home page with the connected keyboard</caption>\n"
      "      <image>${screenshot}</image>\n    </screenshot>\n  </screenshots>\n")
  endif()
  set(${out} "${links}" PARENT_SCOPE)
endfunction()
set(KESTREL_GENERATED_PACKAGING ${CMAKE_BINARY_DIR}/generated/packaging)
set(KESTREL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/kestrel)

install(TARGETS kestrel kestrelctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS taviui LIBRARY DESTINATION ${KESTREL_PRIVATE_LIBDIR} NAMELINK_SKIP)
install(FILES ${KESTREL_RUNTIME_DIR}/config.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrel)
install(DIRECTORY ${KESTREL_RUNTIME_DIR}/layouts ${KESTREL_RUNTIME_DIR}/language ${KESTREL_RUNTIME_DIR}/skins
  ${KESTREL_RUNTIME_DIR}/kwin DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrel)
# The GNOME Shell extension that reports the window in front.  GNOME 45
# made extensions modules, which GNOME 43 and 44 cannot load (nor 45 the
# older form), so the build installs the form of the GNOME it is for.
set(KESTREL_GNOME_SHELL "45" CACHE STRING "The GNOME Shell the extension is installed for: 45 (45 to 47) or 43 (43 and 44)")
install(DIRECTORY ${KESTREL_PACKAGING_DIR}/gnome-shell/${KESTREL_GNOME_SHELL}/kestrel-focus@kestrel.org
  DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)
# Written by the build step of udev.cmake (included after this file).
install(FILES ${KESTREL_RUNTIME_DIR}/70-kestrel.rules DESTINATION lib/udev/rules.d)

install(FILES ${KESTREL_PACKAGING_DIR}/desktop/${KESTREL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
kestrel_metainfo_links(KESTREL_METAINFO_LINKS "${KESTREL_HOMEPAGE}" "${KESTREL_SCREENSHOT_URL}")
configure_file(${KESTREL_PACKAGING_DIR}/desktop/${KESTREL_APP_ID}.metainfo.xml
  ${KESTREL_GENERATED_PACKAGING}/${KESTREL_APP_ID}.metainfo.xml @ONLY)
# The same with sample addresses, for the packaging test: the form a
# published build ships must validate too.
kestrel_metainfo_links(KESTREL_METAINFO_LINKS https://kestrel.test/ https://kestrel.test/screenshots/home.png)
configure_file(${KESTREL_PACKAGING_DIR}/desktop/${KESTREL_APP_ID}.metainfo.xml
  ${KESTREL_GENERATED_PACKAGING}/published/${KESTREL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${KESTREL_GENERATED_PACKAGING}/${KESTREL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${KESTREL_PACKAGING_DIR}/icons/kestrel-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kestrel.png)
endforeach()
install(FILES ${KESTREL_PACKAGING_DIR}/completion/kestrelctl
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${KESTREL_PACKAGING_DIR}/debian/copyright DESTINATION ${KESTREL_DOCDIR})

# Man pages and the changelog go in compressed, without a time stamp in the
# gzip header, so that the package is the same from build to build.
find_program(KESTREL_GZIP gzip REQUIRED)
set(compressed_docs)
foreach(page kestrel kestrelctl)
  configure_file(${KESTREL_PACKAGING_DIR}/man/${page}.1 ${KESTREL_GENERATED_PACKAGING}/${page}.1 @ONLY)
  list(APPEND compressed_docs ${page}.1)
endforeach()
configure_file(${KESTREL_PACKAGING_DIR}/debian/changelog ${KESTREL_GENERATED_PACKAGING}/changelog @ONLY)
list(APPEND compressed_docs changelog)
set(compressed_outputs)
foreach(doc IN LISTS compressed_docs)
  add_custom_command(OUTPUT ${KESTREL_GENERATED_PACKAGING}/${doc}.gz
    COMMAND ${KESTREL_GZIP} -9 -n -f -k ${doc}
    DEPENDS ${KESTREL_GENERATED_PACKAGING}/${doc}
    WORKING_DIRECTORY ${KESTREL_GENERATED_PACKAGING} VERBATIM)
  list(APPEND compressed_outputs ${KESTREL_GENERATED_PACKAGING}/${doc}.gz)
endforeach()
add_custom_target(kestrel-packaging-docs ALL DEPENDS ${compressed_outputs})
install(FILES ${KESTREL_GENERATED_PACKAGING}/kestrel.1.gz ${KESTREL_GENERATED_PACKAGING}/kestrelctl.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KESTREL_GENERATED_PACKAGING}/changelog.gz DESTINATION ${KESTREL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kestrel developers")
set(CPACK_PACKAGE_CONTACT "${KESTREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for the Kestrel K87 RGB keyboard")
set(CPACK_PACKAGE_DESCRIPTION "Kestrel sets up the Kestrel K87, an 87-key tri-mode RGB keyboard: profiles,
key assignments, macros with their delays, light modes and per-key colours,
and lighting that follows music or the screen.  The settings window is
kestrel; kestrelctl changes the same settings from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(KESTREL_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KESTREL_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${KESTREL_RUNTIME_DIR})
# The toolkit's text families, found through fontconfig, and libcurl, which
# the downloads load by name when they start (so shlibdeps cannot see it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-open-sans, fonts-noto-cjk, libcurl4 (>= 7.85)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${KESTREL_PACKAGING_DIR}/debian/postinst ${KESTREL_PACKAGING_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# `make package` and `make install` build first; the packaging test packs
# a finished build folder and must not start a build in it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)
