# What a desktop installation needs beside the executable, the pictures and the icons: the menu
# entry, the software centre's entry and the manual page.

# The release date of this version, from its section in CHANGELOG.md ("## [1.0.0] - 2026-12-25").
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md KORVANE_RELEASE_DATE
  REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
if(NOT KORVANE_RELEASE_DATE)
  message(FATAL_ERROR "CHANGELOG.md has no section \"## [${PROJECT_VERSION}] - YYYY-MM-DD\" for this version")
endif()
string(REGEX REPLACE ".* - " "" KORVANE_RELEASE_DATE "${KORVANE_RELEASE_DATE}")

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/korvane.6.in ${CMAKE_BINARY_DIR}/korvane.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/korvane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/${KORVANE_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/${KORVANE_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
