# The WebAssembly build (emcmake): the game and platform libraries unchanged, the host's shared
# room, the page's own room, and the page. Pictures come from a native build (make web copies them).
file(GLOB WEB_SRC CONFIGURE_DEPENDS src/host/web/*.cpp)
add_executable(korvane_web ${WEB_SRC})
target_include_directories(korvane_web PRIVATE ${INCLUDE_ROOTS}/host_web)
target_link_libraries(korvane_web PRIVATE korvane_host_shared)
set_target_properties(korvane_web PROPERTIES OUTPUT_NAME korvane SUFFIX ".js")
target_link_options(korvane_web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web,worker
  -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','UTF8ToString']
  -sEXIT_RUNTIME=0 -fexceptions)
foreach(page korvane.css korvane-page.js korvane-game.js korvane-touch.js korvane-audio.js korvane-keep.js icon.svg
             manifest.webmanifest)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page} ${CMAKE_BINARY_DIR}/${page} COPYONLY)
endforeach()
# The Help names the version.
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html @ONLY)
