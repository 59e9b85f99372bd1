# The browser front end, built with Emscripten by tools/build-web: the game
# compiled to WebAssembly with its waits made asynchronous (Asyncify), the
# data files packed beside it, and the page that shows it.
if(NOT TARGET kelvoran_vga)
  message(FATAL_ERROR "The browser build draws with the VGA renderer: it needs KELVORAN_VGA=ON and the console font (Debian package console-setup-linux)")
endif()

add_executable(kelvoran-web src/app/web_entry.cpp src/frontends/web/web_backend.cpp)
target_link_libraries(kelvoran-web PRIVATE kelvoran_app kelvoran_vga)
# The Russian edition's data are packed with the game; every other edition's
# (data/XX/) is a pack of its own (tools/web-app-files), fetched by the page
# only when that edition is played.
file(GLOB kelvoran_data_entries LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/data/*)
set(kelvoran_other_editions)
foreach(entry IN LISTS kelvoran_data_entries)
  if(IS_DIRECTORY ${entry})
    list(APPEND kelvoran_other_editions "SHELL:--exclude-file ${entry}")
  endif()
endforeach()
# Linked to a .js of our own name; the page (web/index.html) is ours too.
set_target_properties(kelvoran-web PROPERTIES OUTPUT_NAME kelvoran SUFFIX .js)
# What the page calls: the game, and the game's rules for the files the
# browser's storage keeps (web/storage.js).
string(JOIN "," kelvoran_web_exports _main _kel_play _kel_end_report _kel_end_notes _kel_end_saved_game _kel_cp866_of _kel_pc_key
            _kel_answer _kel_merge_scores _kel_upload_file_name _kel_is_saved_game _kel_set_edition _kel_replay _kel_end_recording
            _kel_recording_size_limit _kel_end_fame_place
            _malloc _free)
# An ES module whose default export starts the game on the object the
# page hands it (web/game.js), so that the page's modules import it.
target_link_options(kelvoran-web PRIVATE
  -sMODULARIZE
  -sEXPORT_ES6
  -sEXPORT_NAME=createKelvoran
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=0
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=${kelvoran_web_exports}
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString,addRunDependency,removeRunDependency
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/pack"
  ${kelvoran_other_editions})
file(GLOB kelvoran_data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set_property(TARGET kelvoran-web APPEND PROPERTY LINK_DEPENDS ${kelvoran_data_files})

# The site: the page, its scripts and style, the app's manifest, and the
# build's output. The service worker (web/sw.js) is a template: tools/build-web
# writes it with the list of the finished site's files, beside the icons.
set(KELVORAN_SITE_DIR ${CMAKE_BINARY_DIR}/site)
file(GLOB kelvoran_page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js
     ${CMAKE_SOURCE_DIR}/web/*.css ${CMAKE_SOURCE_DIR}/web/*.webmanifest)
list(REMOVE_ITEM kelvoran_page_files ${CMAKE_SOURCE_DIR}/web/sw.js)
# Made anew at every build, so that a changed page is never left out.
add_custom_target(kelvoran-site ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KELVORAN_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORAN_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          $<TARGET_FILE_DIR:kelvoran-web>/kelvoran.js $<TARGET_FILE_DIR:kelvoran-web>/kelvoran.wasm
          $<TARGET_FILE_DIR:kelvoran-web>/kelvoran.data
          ${kelvoran_page_files}
          ${KELVORAN_SITE_DIR}
  VERBATIM)
add_dependencies(kelvoran-site kelvoran-web)
