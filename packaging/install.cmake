# Installation and the Debian package.
#
#   cmake --install build --prefix <prefix>   program in <prefix>/bin, its data
#                                             and example songs in
#                                             <prefix>/share/kvtr, menu entry,
#                                             song file type, icon, manual page,
#                                             README
#   ./scripts/package                         build/kvtr_<version>_<arch>.deb
#
# The program finds its data from its own location (bin/../share/kvtr), so
# an installed tree keeps working when moved. Songs are never installed: they
# live in the user's songs folder.

set(KVTR_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS kvtr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KVTR_DATA_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kvtr)
install(FILES ${KVTR_EXAMPLE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kvtr/examples)
install(FILES ${KVTR_PACKAGING}/kvtr.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The song file type; the desktop's MIME database picks it up from here (the
# Debian package through shared-mime-info's trigger on this folder; after
# `cmake --install`, update-mime-database <prefix>/share/mime).
install(FILES ${KVTR_PACKAGING}/kvtr-song.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME kvtr.xml)
install(FILES ${KVTR_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# Manual pages are installed compressed, as Debian keeps them.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KVTR_PACKAGING}/kvtr.1)
file(COPY ${KVTR_PACKAGING}/kvtr.1 DESTINATION ${CMAKE_BINARY_DIR}/man)
file(ARCHIVE_CREATE OUTPUT ${CMAKE_BINARY_DIR}/man/kvtr.1.gz PATHS ${CMAKE_BINARY_DIR}/man/kvtr.1
     FORMAT raw COMPRESSION GZip)
install(FILES ${CMAKE_BINARY_DIR}/man/kvtr.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME kvtr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KVTR developers")
set(CPACK_PACKAGE_CONTACT "KVTR developers <kvtr@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four-voice chiptune tracker")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "KVTR is a four-voice chiptune tracker for the desktop: notes are typed on the\n"
       "computer keyboard laid out as a piano, fifteen instruments shape tiny looping\n"
       "waveforms, and songs are saved as small text files.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; zenity is run, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zenity")
# Speech (kvtr --speech) needs a speech server and a voice; without them the
# tracker runs silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "speech-dispatcher, espeak-ng")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
