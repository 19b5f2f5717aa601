# Desktop integration: what `cmake --install` puts where a Linux desktop looks for it. The programs come
# from src/; each rule is kept only when its target is built.
include(GNUInstallDirs)

set(TARVIN_ICON_SIZES 16 24 32 48 64 128 256)
set(TARVIN_MIME_TYPE application/x-sba)
# The package's maintainer, also named in the changelog.
set(TARVIN_MAINTAINER "Tarvin developers <tarvin@example.org>")

foreach(program tarvin tarvin-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# tarvin-cli's picture commands and convert, which it loads from this place relative to its own folder.
if(TARGET tarvin-cli-pictures)
  install(TARGETS tarvin-cli-pictures tarvin-cli-convert LIBRARY DESTINATION ${TARVIN_CLI_MODULE_INSTALL_DIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
# The video reader, which both programs load from the same place on the first video.
if(TARGET tarvin-video)
  install(TARGETS tarvin-video LIBRARY DESTINATION ${TARVIN_VIDEO_MODULE_INSTALL_DIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# Shell completion of tarvin-cli, where bash-completion and Debian's zsh look for it.
if(TARGET tarvin-cli)
  install(FILES packaging/completion/tarvin-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME tarvin-cli)
  install(FILES packaging/completion/_tarvin-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
endif()

# The desktop entry is named by the application's id, which the software centre's entry shares.
set(TARVIN_APP_ID org.example.Tarvin)
install(FILES packaging/${TARVIN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${TARVIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# File managers that follow the thumbnail standard run tarvin-cli for each .sba file's preview.
install(FILES packaging/tarvin.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES packaging/tarvin-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tarvin.xml)
install(FILES packaging/icons/tarvin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS TARVIN_ICON_SIZES)
  install(FILES packaging/icons/tarvin-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tarvin.png)
endforeach()

# The window's icon pictures, built into the program as well for runs from the build folder; the code
# that loads them is src/app/app_icon.cpp.
if(TARGET tarvin)
  list(TRANSFORM TARVIN_ICON_SIZES REPLACE "(.+)" "packaging/icons/tarvin-\\1.png" OUTPUT_VARIABLE icon_files)
  # Format 1 keeps no file times, which would make each checkout's build differ.
  qt_add_resources(tarvin tarvin_app_icon PREFIX /icons BASE packaging/icons FILES ${icon_files}
    OPTIONS --format-version 1)
endif()

# The man page, made from the built tool's own --help and --version.
if(TARGET tarvin-cli)
  find_program(TARVIN_HELP2MAN help2man)
  if(TARVIN_HELP2MAN)
    set(man_page ${PROJECT_BINARY_DIR}/man/tarvin-cli.1)
    add_custom_command(OUTPUT ${man_page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      # A sanitized build's leak report at exit would make help2man refuse the output.
      # help2man dates the page by SOURCE_DATE_EPOCH.
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
        SOURCE_DATE_EPOCH=${TARVIN_SOURCE_DATE_EPOCH} ${TARVIN_HELP2MAN} --no-info --section=1
          "--name=shows, exports, builds and edits .sba animations of the CF62 and MC60 phones"
          --output=${man_page} $<TARGET_FILE:tarvin-cli>
      COMMAND sed -i -f ${PROJECT_SOURCE_DIR}/packaging/man/tarvin-cli.sed ${man_page}
      COMMAND gzip -9nf ${man_page}
      DEPENDS tarvin-cli packaging/man/tarvin-cli.sed
      COMMENT "Writing the man page of tarvin-cli"
      VERBATIM)
    add_custom_target(tarvin_man_page ALL DEPENDS ${man_page}.gz)
    install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(WARNING "help2man not found: tarvin-cli gets no man page (scripts/install-deps installs it)")
  endif()
endif()

# The window program's man page, written by hand; the month it names is TARVIN_SOURCE_DATE_EPOCH's.
if(TARGET tarvin)
  set(builder_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${TARVIN_SOURCE_DATE_EPOCH})
  string(TIMESTAMP TARVIN_MAN_DATE "%B %Y" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${builder_epoch}")
  configure_file(packaging/man/tarvin.1.in ${PROJECT_BINARY_DIR}/man/tarvin.1 @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/tarvin.1.gz
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/man/tarvin.1 > ${PROJECT_BINARY_DIR}/man/tarvin.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/man/tarvin.1
    COMMENT "Compressing the man page of tarvin"
    VERBATIM)
  add_custom_target(tarvin_window_man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/man/tarvin.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/tarvin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The licence and the changelog, where Debian looks for them: the copyright file as it stands, the
# changelog made from CHANGELOG.md in the form dpkg reads, compressed as Debian's policy asks.
set(changelog ${PROJECT_BINARY_DIR}/doc/changelog)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
  COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/debian/changelog-from-markdown ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    ${PROJECT_VERSION} "${TARVIN_MAINTAINER}" > ${changelog}
  COMMAND gzip -9nf ${changelog}
  DEPENDS CHANGELOG.md packaging/debian/changelog-from-markdown
  COMMENT "Writing the Debian changelog from CHANGELOG.md"
  VERBATIM)
add_custom_target(tarvin_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The sample animations are installed with the documentation.
if(TARVIN_GUI)
  add_subdirectory(examples)
endif()
