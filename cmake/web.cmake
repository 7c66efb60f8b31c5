# The WebAssembly build (emcmake): the game and platform libraries unchanged, the web host,
# and the page. Pictures come from a native build (make web copies them).
set(WEB_HOST_SRC
  src/host/web_host.cpp src/host/web_main.cpp src/host/key_script.cpp
  src/host/speaker_synth.cpp src/host/typematic.cpp src/host/dom_keymap.cpp src/host/pc_keyboard.cpp src/host/scripted_keys.cpp
  src/host/tracing_host.cpp src/host/screen_frame.cpp)
add_executable(korvane_web ${WEB_HOST_SRC})
target_link_libraries(korvane_web PRIVATE korvane_game)
set_target_properties(korvane_web PROPERTIES OUTPUT_NAME korvane SUFFIX ".js")
target_link_options(korvane_web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']
  -sEXIT_RUNTIME=0 -fexceptions)
foreach(page index.html korvane.css korvane-page.js korvane-touch.js korvane-audio.js icon.svg
             manifest.webmanifest)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page} ${CMAKE_BINARY_DIR}/${page} COPYONLY)
endforeach()
