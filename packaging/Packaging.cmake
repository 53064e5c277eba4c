# The Debian package. `cpack -G DEB` in the build folder makes
# marking-client_<version>_<arch>.deb: both programs under /usr/bin with
# their manual pages, the menu entry and the icon, the copyright file and
# the changelog. The package is built from what is already compiled, so
# build first; tests/package/check_deb.sh checks it, lintian included.
include(GNUInstallDirs)

# The changelog's newest entry names the version.
set(MARKING_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
file(STRINGS ${MARKING_PACKAGING_DIR}/changelog MARKING_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT MARKING_CHANGELOG_TOP MATCHES "^marking-client \\(([0-9][^)]*)\\) ")
  message(FATAL_ERROR "packaging/changelog does not start with 'marking-client (<version>) '")
endif()
set(MARKING_VERSION ${CMAKE_MATCH_1})

# Debian wants the changelog and manual pages compressed with gzip -9, without
# a name or time stamp in the header (the same bytes on every build).
set(MARKING_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${MARKING_PACKAGE_STAGE})
function(marking_gzip source target)
  execute_process(COMMAND gzip -9 -n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MARKING_PACKAGING_DIR}/changelog)
marking_gzip(${MARKING_PACKAGING_DIR}/changelog ${MARKING_PACKAGE_STAGE}/changelog.gz)
foreach(page marking-client.1 demo-server.1)
  configure_file(${MARKING_PACKAGING_DIR}/${page}.in ${MARKING_PACKAGE_STAGE}/${page} @ONLY)
  marking_gzip(${MARKING_PACKAGE_STAGE}/${page} ${MARKING_PACKAGE_STAGE}/${page}.gz)
endforeach()

install(TARGETS marking-client demo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MARKING_PACKAGE_STAGE}/marking-client.1.gz ${MARKING_PACKAGE_STAGE}/demo-server.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MARKING_PACKAGING_DIR}/marking-client.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MARKING_PACKAGING_DIR}/marking-client.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${MARKING_PACKAGING_DIR}/copyright ${MARKING_PACKAGE_STAGE}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/marking-client)
# lintian reports no error and no warning on the package, so it ships no
# overrides. Its remaining notes are informational: no bind-now and no
# _FORTIFY_SOURCE in the project's compiler flags, and the compiler's
# .comment section left by strip.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marking-client)
set(CPACK_PACKAGE_VERSION ${MARKING_VERSION})
set(CPACK_PACKAGE_CONTACT "Marking client developers <marking-client@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for an online exam-marking service")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Teachers sign in to a marking server, fetch students' scanned answers one\n"
       "at a time, score each sub-question, draw marks on the answer image and\n"
       "submit; a second system lets a teacher review a class's marked papers.\n"
       "Includes demo-server, a demo marking server with sample answer sheets.")
# Debug information stays in the build folder; the package gets lean binaries.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The libraries the binaries link are found by dpkg-shlibdeps. What they load
# at run time is named here: Qt's Chinese texts and a font with Chinese glyphs
# (the program maps 宋体 to Noto CJK).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-noto-cjk")
# Chinese comments are typed through an input method: fcitx5 (the default of
# most Chinese distributions) needs its Qt 6 module; Qt brings IBus support
# itself.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6 | ibus")

include(CPack)
