# SPDX-License-Identifier: GPL-3.0-or-later
# Brings the translation files in line with the sources:
#   cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<checkout> [-DTS_DIR=<folder>]
#         [-DNEW_LANGUAGES=de;pl] -P translations/lupdate.cmake
# Every velmora_<language>.ts in TS_DIR (default: SOURCE_DIR/translations)
# gets the ids, English texts and comments of the sources; texts that the
# sources no longer have are dropped. NEW_LANGUAGES start new files. Line
# numbers are left out, so that only a changed text changes a file.
if(NOT LUPDATE OR NOT SOURCE_DIR)
  message(FATAL_ERROR "give -DLUPDATE=<lupdate> and -DSOURCE_DIR=<checkout>")
endif()
if(NOT TS_DIR)
  set(TS_DIR ${SOURCE_DIR}/translations)
endif()
file(GLOB ts_files ${TS_DIR}/velmora_*.ts)
foreach(language IN LISTS NEW_LANGUAGES)
  set(new ${TS_DIR}/velmora_${language}.ts)
  if(NOT EXISTS ${new})
    execute_process(COMMAND ${LUPDATE} -silent -target-language ${language} -locations none -no-obsolete
                            -extensions cpp,h ${SOURCE_DIR}/packaging/DesktopTexts.cpp -ts ${new}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "lupdate could not start ${new}")
    endif()
    list(APPEND ts_files ${new})
  endif()
endforeach()
if(NOT ts_files)
  message(FATAL_ERROR "no velmora_*.ts in ${TS_DIR}")
endif()
# The program's and the control's sources, and the texts of the desktop
# entries and the metainfo.
execute_process(COMMAND ${LUPDATE} -silent -locations none -no-obsolete -no-ui-lines -extensions cpp,h
                        ${SOURCE_DIR}/src ${SOURCE_DIR}/packaging/DesktopTexts.cpp -ts ${ts_files}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "lupdate failed")
endif()
