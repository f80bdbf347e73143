# Assembles the program's data root next to the executable: authored content
# from data/ is copied, generated artwork and music are written there by the
# generators in tools/ (each adds itself to hollowmere_data).
file(GLOB_RECURSE HOLLOWMERE_DATA_FILES CONFIGURE_DEPENDS
     RELATIVE ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/data/*)
set(HOLLOWMERE_DATA_OUTPUTS)
foreach(rel IN LISTS HOLLOWMERE_DATA_FILES)
  set(out ${HOLLOWMERE_GAME_DIR}/${rel})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/${rel} ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/${rel}
    COMMENT "" VERBATIM)
  list(APPEND HOLLOWMERE_DATA_OUTPUTS ${out})
endforeach()
# The translation catalogues are checked as they are copied: a malformed
# entry or a placeholder a translation lost fails the build, not the game.
find_program(HOLLOWMERE_MSGFMT msgfmt REQUIRED)
file(GLOB HOLLOWMERE_CATALOGUES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/locale/*.po)
foreach(po IN LISTS HOLLOWMERE_CATALOGUES)
  get_filename_component(language ${po} NAME_WE)
  set(checked ${CMAKE_BINARY_DIR}/locale/${language}.mo)
  add_custom_command(OUTPUT ${checked}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale
    COMMAND ${HOLLOWMERE_MSGFMT} --check --statistics -o ${checked} ${po}
    DEPENDS ${po}
    COMMENT "Checking the ${language} catalogue" VERBATIM)
  list(APPEND HOLLOWMERE_DATA_OUTPUTS ${checked})
endforeach()
add_custom_target(hollowmere_data ALL DEPENDS ${HOLLOWMERE_DATA_OUTPUTS})
get_property(HOLLOWMERE_GENERATED_TARGETS GLOBAL PROPERTY HOLLOWMERE_GENERATED_TARGETS)
if(HOLLOWMERE_GENERATED_TARGETS)
  add_dependencies(hollowmere_data ${HOLLOWMERE_GENERATED_TARGETS})
endif()
add_dependencies(hollowmere hollowmere_data)
