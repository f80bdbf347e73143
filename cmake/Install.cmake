# `cmake --install build --prefix P` lays the game out the usual way on
# Linux: the program in P/bin, its data root in P/share/hollowmere (where
# the program looks when no data lies beside it), a desktop entry and an
# icon for the desktop's menus.
include(GNUInstallDirs)
set(HOLLOWMERE_INSTALL_DATA_ROOT ${CMAKE_INSTALL_DATADIR}/hollowmere)

install(TARGETS hollowmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The data root, entry by entry rather than the whole build folder, which
# also holds the test programs, benchmarks and whatever the tests leave
# there. Authored content comes straight from data/; the generated folders
# from the build.
file(GLOB HOLLOWMERE_AUTHORED_ENTRIES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
foreach(entry IN LISTS HOLLOWMERE_AUTHORED_ENTRIES)
  if(IS_DIRECTORY ${entry})
    install(DIRECTORY ${entry} DESTINATION ${HOLLOWMERE_INSTALL_DATA_ROOT})
  else()
    install(FILES ${entry} DESTINATION ${HOLLOWMERE_INSTALL_DATA_ROOT})
  endif()
endforeach()
# artgen paints rendering/, ui/ and icons/; musicgen writes music/, sfxgen sounds/.
foreach(generated rendering ui music sounds icons)
  install(DIRECTORY ${HOLLOWMERE_GAME_DIR}/${generated} DESTINATION ${HOLLOWMERE_INSTALL_DATA_ROOT})
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/packaging/hollowmere.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HOLLOWMERE_GAME_DIR}/icons/hollowmere.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
