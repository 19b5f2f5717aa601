# The window's translations: each translations/tarvin_LANG.ts, compiled by lrelease, goes into the
# ":/i18n" resource of a target. The target update_translations collects the texts of the sources into
# the .ts files (scripts/translations update), keeping what is translated.
find_program(TARVIN_LRELEASE lrelease HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} NO_DEFAULT_PATH REQUIRED)
# The languages of translations/, besides English.
set(TARVIN_LANGUAGES ru de)

function(tarvin_add_translations target)
  set(qm_files)
  foreach(language IN LISTS TARVIN_LANGUAGES)
    set(ts ${PROJECT_SOURCE_DIR}/translations/tarvin_${language}.ts)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/i18n/tarvin_${language}.qm)
    add_custom_command(OUTPUT ${qm}
      COMMAND ${TARVIN_LRELEASE} -silent ${ts} -qm ${qm}
      DEPENDS ${ts}
      VERBATIM)
    list(APPEND qm_files ${qm})
  endforeach()
  # Format 1 keeps no file times, which would make each build differ.
  qt_add_resources(${target} tarvin_translations PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR}/i18n
    FILES ${qm_files} OPTIONS --format-version 1)
endfunction()

add_custom_target(update_translations
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/translations update
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  VERBATIM)
