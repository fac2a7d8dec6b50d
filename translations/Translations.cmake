# SPDX-License-Identifier: GPL-3.0-or-later
# The program's texts in every language: each translations/velmora_<lang>.ts
# compiled by lrelease, and an English catalogue made from the sources' own
# texts (the "//%" comments, as lupdate put them into the .ts files). The
# catalogues become resources under ":/translations" (velmora_core here, the
# control in src/controls).
file(GLOB velmora_ts_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/translations/velmora_*.ts)
if(NOT velmora_ts_files)
  message(FATAL_ERROR "no translations/velmora_*.ts")
endif()
set(velmora_qm_dir ${CMAKE_BINARY_DIR}/translations)
# lrelease writes into an existing folder only.
file(MAKE_DIRECTORY ${velmora_qm_dir})
set(velmora_english_ts ${velmora_qm_dir}/velmora_en.ts)
list(GET velmora_ts_files 0 velmora_first_ts)
add_custom_command(OUTPUT ${velmora_english_ts}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${velmora_qm_dir}
  COMMAND Qt6::lconvert -drop-translations -target-language en -i ${velmora_first_ts} -o ${velmora_english_ts}
  DEPENDS ${velmora_first_ts}
  VERBATIM)
set(velmora_qm_files)
foreach(ts IN LISTS velmora_ts_files velmora_english_ts)
  get_filename_component(name ${ts} NAME_WE)
  set(qm ${velmora_qm_dir}/${name}.qm)
  # In id-based mode a text without a translation gets the English one.
  add_custom_command(OUTPUT ${qm}
    COMMAND Qt6::lrelease -idbased -silent ${ts} -qm ${qm}
    DEPENDS ${ts}
    VERBATIM)
  list(APPEND velmora_qm_files ${qm})
endforeach()
# The catalogues are made once, by this target; every target that takes them
# into its resources (here and in src/controls) depends on it, so that
# generators that build each folder on its own (Unix Makefiles) find them made.
add_custom_target(velmora_translations DEPENDS ${velmora_qm_files})

# cmake --build build --target update_translations: the .ts files brought in
# line with the sources (scripts/update-translations does the same).
add_custom_target(update_translations
  COMMAND ${CMAKE_COMMAND} -DLUPDATE=$<TARGET_FILE:Qt6::lupdate> -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -P ${CMAKE_SOURCE_DIR}/translations/lupdate.cmake
  VERBATIM)
