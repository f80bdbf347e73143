# `cmake --install build --prefix P` lays the game out the usual way on
# Linux: the program in P/bin, its data root in P/share/hollowmere (where
# the program looks when no data lies beside it), a desktop entry, an icon,
# the AppStream metadata and the manual page.
#
# The Debian package uses the layout Debian's policy gives games, the
# program in /usr/games and its data in /usr/share/games/hollowmere, plus
# the package's own documents: the install component `deb`, left out of a
# plain install (scripts/package.sh installs it with --component deb).
include(GNUInstallDirs)

# The metadata's id, which names its file; the desktop entry keeps its
# short name, which the metadata launches.
set(HOLLOWMERE_APP_ID org.hollowmere.Hollowmere)
# Software centres fetch screenshots from the web: the release publishes
# packaging/screenshots/ there (see scripts/package.sh).
set(HOLLOWMERE_SCREENSHOT_URL "https://hollowmere.example/screenshots/${PROJECT_VERSION}"
    CACHE STRING "Where the release's screenshots are published")
set(HOLLOWMERE_METAINFO ${CMAKE_BINARY_DIR}/packaging/${HOLLOWMERE_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/hollowmere.metainfo.xml.in ${HOLLOWMERE_METAINFO} @ONLY)

# The Debian package's maintainer and its changelog, dated by the release.
set(HOLLOWMERE_MAINTAINER "Hollowmere developers <developers@hollowmere.example>"
    CACHE STRING "The Debian package's maintainer")
execute_process(COMMAND date -u -R -d "${HOLLOWMERE_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE HOLLOWMERE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)

# Authored content comes straight from data/; the generated folders from
# the build (artgen paints rendering/, ui/ and icons/; musicgen writes music/).
file(GLOB HOLLOWMERE_AUTHORED_ENTRIES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)

# One layout: the program in BINDIR, the data root in DATA_ROOT; the rest in
# the usual places below the prefix. ARGN: the install options that choose
# the component.
function(hollowmere_install_layout bindir data_root)
  install(TARGETS hollowmere RUNTIME DESTINATION ${bindir} ${ARGN})
  # The data root, entry by entry rather than the whole build folder, which
  # also holds the test programs, benchmarks and whatever the tests leave
  # there.
  foreach(entry IN LISTS HOLLOWMERE_AUTHORED_ENTRIES)
    if(IS_DIRECTORY ${entry})
      install(DIRECTORY ${entry} DESTINATION ${data_root} ${ARGN})
    else()
      install(FILES ${entry} DESTINATION ${data_root} ${ARGN})
    endif()
  endforeach()
  foreach(generated rendering ui music sounds icons)
    install(DIRECTORY ${HOLLOWMERE_GAME_DIR}/${generated} DESTINATION ${data_root} ${ARGN})
  endforeach()

  install(FILES ${CMAKE_SOURCE_DIR}/packaging/hollowmere.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications ${ARGN})
  install(FILES ${HOLLOWMERE_GAME_DIR}/icons/hollowmere.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps ${ARGN})
  install(FILES ${HOLLOWMERE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo ${ARGN})
  install(FILES ${HOLLOWMERE_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 ${ARGN})
  install(FILES ${CMAKE_SOURCE_DIR}/docs/levels.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hollowmere ${ARGN})
endfunction()

hollowmere_install_layout(${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}/hollowmere COMPONENT game)
hollowmere_install_layout(games share/games/hollowmere COMPONENT deb EXCLUDE_FROM_ALL)
# Debian wants these two compressed; scripts/package.sh does that.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog
        DESTINATION share/doc/hollowmere COMPONENT deb EXCLUDE_FROM_ALL)
