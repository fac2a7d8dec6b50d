# SPDX-License-Identifier: GPL-3.0-or-later
# CPack pre-build step: the installed programs (and our module) are stripped already; drop the
# compiler's note sections as well, which nothing at run time reads.
# The module is found by its folder's name, wherever the library folder is (lib/ or
# lib/<triplet>/).
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
file(GLOB_RECURSE modules LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.so")
list(FILTER modules INCLUDE REGEX "/velmora/modules/[^/]+\\.so$")
list(APPEND programs ${modules})
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_VELMORA_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not strip ${program}")
  endif()
endforeach()
