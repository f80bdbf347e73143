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
add_custom_target(hollowmere_data ALL DEPENDS ${HOLLOWMERE_DATA_OUTPUTS})
get_property(HOLLOWMERE_GENERATED_TARGETS GLOBAL PROPERTY HOLLOWMERE_GENERATED_TARGETS)
if(HOLLOWMERE_GENERATED_TARGETS)
  add_dependencies(hollowmere_data ${HOLLOWMERE_GENERATED_TARGETS})
endif()
add_dependencies(hollowmere hollowmere_data)
