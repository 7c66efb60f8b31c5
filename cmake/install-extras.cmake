# What a desktop installation needs beside the executable and the pictures: the menu entry, the
# icon and the manual page.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/korvane.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/korvane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/korvane.6
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
